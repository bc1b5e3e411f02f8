/*
 * Pairs tag names with the game's fields and formats a pair as PGN text.
 */
#include "common/pgn_header.h"

#include "common/game_state.h"

namespace tolvex {

// The entries only point at date, so it must outlive the array.
std::array<PgnHeaderTag, PGN_HEADER_TAG_COUNT> GameHeaderTags(const char* date) {
  return {{{"Event", tag_event},
           {"Site", tag_site},
           {"Date", date},
           {"Round", tag_round},
           {"White", tag_white},
           {"WhiteElo", tag_white_elo},
           {"Black", tag_black},
           {"BlackElo", tag_black_elo},
           {"Result", tag_result}}};
}

std::string PgnTagLine(const char* name, const char* value) {
  std::string line = std::string("[") + name + " \"";
  for (const char* c = value; *c != 0; ++c) {
    // Without the second test a value ending in a backslash would escape the closing quote.
    if (*c == '"' || *c == '\\') line += '\\';
    line += *c;
  }
  return line + "\"]\n";
}

}  // namespace tolvex
