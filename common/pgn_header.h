// The tags at the head of a written game, in their order, from the game's tag fields.
#pragma once

#include <array>
#include <string>

namespace tolvex {

struct PgnHeaderTag {
  const char* name;
  const char* value;
};

constexpr int PGN_HEADER_TAG_COUNT = 9;

// Event, Site, Date, Round, White, WhiteElo, Black, BlackElo, Result; the date is the
// caller's, since a saved game carries today's and an annotated one the game's own.
std::array<PgnHeaderTag, PGN_HEADER_TAG_COUNT> GameHeaderTags(const char* date);

// The tag as a PGN line, "[name \"value\"]" and a newline, with '"' and '\\' in the value
// escaped by '\\' so that the value cannot end early.
std::string PgnTagLine(const char* name, const char* value);

}  // namespace tolvex
