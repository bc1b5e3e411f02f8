#include "eval/pawn_hash_table.h"

#include <atomic>
#include <cstring>
#include <utility>

#include "eval/eval_terms.h"

namespace tolvex {

PawnHashRecord* pawn_hash_memory = nullptr;
std::uint32_t pawn_record_count = 0;
int pawn_index_bits = 0;
std::uint32_t pawn_index_mask = 0;
std::uint64_t pawn_hash_memory_bytes = 0;
thread_local std::uint64_t pawn_hash_probe_count = 0;
thread_local std::uint64_t pawn_hash_hit_count = 0;

namespace {

constexpr int kWords = sizeof(PawnHashRecord) / sizeof(std::uint64_t);
using RecordWords = std::uint64_t[kWords];

// A slot keeps the key XOR the other five words in place of the key: a reader that meets
// words of two different stores recovers a key that matches neither.
std::uint64_t* SlotWords(std::uint64_t key) {
  return reinterpret_cast<std::uint64_t*>(&pawn_hash_memory[static_cast<std::uint32_t>(key) & pawn_index_mask]);
}

std::uint64_t FoldWords(const RecordWords& words) {
  std::uint64_t folded = 0;
  for (int i = 1; i < kWords; ++i) folded ^= words[i];
  return folded;
}

// The slot's words by relaxed loads, written out one by one: a probe is among the hottest
// reads of the evaluation.
template <std::size_t... W>
void LoadSlot(std::uint64_t* slot, RecordWords& words, std::index_sequence<W...>) {
  ((words[W] = std::atomic_ref<std::uint64_t>(slot[W]).load(std::memory_order_relaxed)), ...);
}

}  // namespace

void ResetPawnHashRecords() {
  if (pawn_hash_memory == nullptr) return;
  for (std::uint32_t i = 0; i < pawn_record_count; ++i) {
    auto* words = reinterpret_cast<std::uint64_t*>(&pawn_hash_memory[i]);
    for (int w = 0; w < kWords; ++w) std::atomic_ref<std::uint64_t>(words[w]).store(0, std::memory_order_relaxed);
  }
}

int ProbePawnHash(std::uint64_t key, PawnHashRecord* found) {
  if (pawn_hash_memory == nullptr) return 0;
  ++pawn_hash_probe_count;
  std::uint64_t* slot = SlotWords(key);
  RecordWords words;
  LoadSlot(slot, words, std::make_index_sequence<kWords>{});
  words[0] ^= FoldWords(words);
  if (words[0] != key) return 0;
  std::memcpy(static_cast<void*>(found), words, sizeof(PawnHashRecord));
  if (found->term_generation != pawn_term_generation) return 0;
  ++pawn_hash_hit_count;
  return 1;
}

void StorePawnHash(const PawnHashRecord& record) {
  if (pawn_hash_memory == nullptr) return;
  RecordWords words;
  std::memcpy(words, &record, sizeof(PawnHashRecord));
  words[0] ^= FoldWords(words);
  std::uint64_t* slot = SlotWords(record.pawn_key);
  for (int w = 0; w < kWords; ++w) std::atomic_ref<std::uint64_t>(slot[w]).store(words[w], std::memory_order_relaxed);
}

}  // namespace tolvex
