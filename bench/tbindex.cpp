// Index calls per second over pre-built legal positions, one thread:
// build/bench/tbindex [seconds per table group, default 1].
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tablebase/tablebase_descriptor.h"
#include "tbindex/index_decoder.h"
#include "tbindex/index_tables.h"

namespace {

using namespace tolvex;

// Pairs an index function with a position already decoded, so the timed loop has nothing to do but
// call it.
struct Probe {
  TablebaseIndexFunction member;
  IndexedPosition position;
};

// Legal positions of every table side, decoded from indexes spread over its entries.
// `only`: one table's positions; otherwise every table with or without pawns.
std::vector<Probe> BuildProbes(bool pawns, bool enpassant_only, std::string_view only = {}) {
  std::vector<Probe> probes;
  std::uint64_t seed = 12345;
  for (int id = 1; id < TABLEBASE_COUNT; ++id) {
    const std::string_view name = TABLEBASE_NAMES[id];
    if (!only.empty() && name != only) continue;
    // A 'p' in the name marks a table with pawns. When one table is named, the pawns flag plays no
    // part.
    if (only.empty() && (name.find('p') != std::string_view::npos) != pawns) continue;
    for (int side = 0; side < 2; ++side) {
      const MemberPlan plan = MakeMemberPlan(name, side);
      const std::uint64_t entries = tablebase_descriptors[id].entries[side];
      // The en passant entries follow the normal block, so normal is the first index of that part.
      // A table side that has no such part is skipped when only en passant positions are wanted.
      const std::uint64_t normal = plan.family == FAMILY_SYMMETRIC_PAWNS_WRAPPER ? 0 : NormalBlockSize(plan);
      if (enpassant_only && (!plan.has_enpassant || entries <= normal)) continue;
      int found = 0;
      // A single named table gets many positions per side, a group just 64 from each so that no
      // table dominates. The limit on tries ends the loop for tables where few indexes decode to a
      // legal position; these contribute fewer.
      const int wanted = only.empty() ? 64 : 4096;
      for (int tries = 0; found < wanted && tries < 100000; ++tries) {
        // A linear congruential step that wraps modulo 2^64. The seed runs on from table to table,
        // so every run builds the same probes.
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        const std::uint64_t low = enpassant_only ? normal : 0;
        // The low 11 bits are dropped because they have short periods in such a generator. With
        // low 1000 and 1500 entries the index falls between 1000 and 1499.
        const std::uint64_t index = low + (seed >> 11) % (entries - low);
        Probe probe{tablebase_descriptors[id].index_function[side], {}};
        // Not every index stands for a position, and not every position is legal; such draws count
        // as a try and are repeated.
        if (!DecodeTablebaseIndex(plan, index, &probe.position)) continue;
        if (!IsLegalIndexedPosition(plan, probe.position, EP_READING_PLAIN)) continue;
        probes.push_back(probe);
        ++found;
      }
    }
  }
  // Interleave tables so that successive calls go to different members, as in a search.
  std::vector<Probe> mixed(probes.size());
  const std::size_t stride = 9973;
  // Because 9973 is prime, the stride reaches every probe once unless the size is a multiple of
  // it. With 10 probes the order starts 0, 3, 6, 9, 2. An empty list skips the loop, so there is
  // no division by zero.
  for (std::size_t i = 0; i < probes.size(); ++i) mixed[i] = probes[(i * stride) % probes.size()];
  return mixed;
}

// Calls the whole list again and again and reads the clock between passes, so elapsed can exceed
// the wanted time by up to one pass. The checksum keeps the calls from being optimised away; it
// grows with the number of passes, so it is not comparable between runs.
void Measure(const char* label, const std::vector<Probe>& probes, double seconds) {
  std::uint64_t calls = 0;
  std::uint64_t checksum = 0;
  const auto start = std::chrono::steady_clock::now();
  double elapsed = 0;
  while (elapsed < seconds) {
    for (const Probe& p : probes) {
      checksum += p.member(p.position.first, p.position.second, p.position.enpassant, 0);
    }
    calls += probes.size();
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  std::printf("%-12s positions %6zu calls %" PRIu64 " seconds %.3f calls/s %.0f (checksum %" PRIu64 ")\n", label,
              probes.size(), calls, elapsed, static_cast<double>(calls) / elapsed, checksum % 1000);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
  // The index tables have to exist before positions are decoded and index functions called.
  BuildTablebaseIndexTables();
  const std::vector<Probe> pawnless = BuildProbes(false, false);
  const std::vector<Probe> pawns = BuildProbes(true, false);
  const std::vector<Probe> enpassant = BuildProbes(true, true);
  // The combined list holds the pawnless probes followed by those with pawns. The en passant list
  // is left out, though the pawn probes may include some such positions, as they are drawn from
  // the full range.
  std::vector<Probe> all = pawnless;
  all.insert(all.end(), pawns.begin(), pawns.end());
  Measure("pawnless", pawnless, seconds);
  Measure("pawns", pawns, seconds);
  Measure("en passant", enpassant, seconds);
  Measure("all", all, seconds);
  Measure("kqrkr", BuildProbes(false, false, "kqrkr"), seconds);
  Measure("krpkrp", BuildProbes(true, false, "krpkrp"), seconds);
  return 0;
}
