/*
 * Pairs the tag names with pointers to the global tag buffers and the caller's date; no text is
 * copied, so date must outlive the array.
 */
#include "common/pgn_header.h"

#include "common/game_state.h"

namespace tolvex {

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

}  // namespace tolvex
