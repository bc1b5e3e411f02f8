// Another program's reading of the games the engine saves: pgn-extract checks them and
// replays them to their last position.
#pragma once

#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/control/transcript_support.h"

namespace tolvex {

inline const std::string PGN_EXTRACT = "/usr/games/pgn-extract";
constexpr const char* PGN_EXTRACT_MISSING = "pgn-extract is not installed";

inline bool PgnExtractMissing() { return !std::filesystem::exists(PGN_EXTRACT); }

// What the shell command printed on its standard output.
inline std::string CommandOutput(const std::string& command) {
  std::string said;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr) said += buffer;
    pclose(pipe);
  }
  return said;
}

// Everything pgn-extract says when it checks the file: nothing for a sound file.
inline std::string PgnExtractComplaints(const std::string& file) {
  return CommandOutput(ShellQuote(PGN_EXTRACT) + " -r -s " + ShellQuote(file) + " 2>&1");
}

// The saved game replayed: the FEN of its last position as pgn-extract gives it, and what
// it complained of (nothing for a game it read whole). Null moves ("--") are read as passes;
// a result tag that the last position contradicts is put right, not complained of, as the
// moves are what is checked here.
struct PgnReplay {
  std::string fen;
  std::string complaints;
};

inline PgnReplay ReplayWithPgnExtract(const std::string& file) {
  const std::string errors = file + ".errors";
  const std::string output = CommandOutput(ShellQuote(PGN_EXTRACT) + " -F --allownullmoves --fixresulttags -s " + ShellQuote(file) +
                                           " 2> " + ShellQuote(errors));
  PgnReplay replay{"", ReadWholeFile(errors)};
  // The last position follows the moves as a comment; a game without moves has none, and
  // its last position is its first.
  static const std::regex final_comment(R"re(\{ "([^"]+)" \})re");
  static const std::regex fen_tag(R"re(\[FEN "([^"]+)"\])re");
  static const char* const STANDARD = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  std::smatch found;
  const std::string saved = ReadWholeFile(file);
  if (std::regex_search(output, found, final_comment))
    replay.fen = found[1];
  else if (std::regex_search(saved, found, fen_tag))
    replay.fen = found[1];
  else if (replay.complaints.empty())
    replay.fen = STANDARD;
  return replay;
}

inline std::vector<std::string> FenFields(const std::string& fen) {
  std::istringstream words(fen);
  std::vector<std::string> fields;
  for (std::string word; words >> word;) fields.push_back(word);
  return fields;
}

// Whether the engine's "setboard" line and another program's FEN describe one position:
// board, side to move and castling rights alike, and the engine's en passant square, when
// it writes one (it does only where a pawn can take; others write every double step's).
inline bool SamePosition(const std::string& setboard_line, const std::string& fen) {
  std::vector<std::string> engine = FenFields(setboard_line);
  const std::vector<std::string> other = FenFields(fen);
  if (engine.empty() || engine[0] != "setboard" || engine.size() < 4 || other.size() < 4) return false;
  engine.erase(engine.begin());
  for (int i = 0; i < 3; ++i)
    if (engine[static_cast<std::size_t>(i)] != other[static_cast<std::size_t>(i)]) return false;
  return engine.size() < 4 || engine[3] == other[3];
}

}  // namespace tolvex
