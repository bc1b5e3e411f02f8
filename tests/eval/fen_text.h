// FEN text of a position and its colour-mirrored twin, for the evaluation tests.
#pragma once

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen_writer.h"
#include "common/smp_block.h"

namespace tolvex::testing {

// The block's position as a full FEN, castling and en passant from ply_status[ply].
inline std::string PositionFen(const SmpBlock* block, int ply, int wtm) {
  char text[FEN_TEXT_SIZE];
  WriteFen(block, ply, wtm, text);
  std::string fen = text;
  const PlyStatus& s = block->ply_status[ply];
  if (s.enpassant_square == 0) fen += " -";
  fen += ' ';
  fen += std::to_string(s.fifty_move_count);
  fen += " 1";
  return fen;
}

// The same position with ranks mirrored, colours swapped and the other side to move.
inline std::string MirrorFen(const std::string& fen) {
  std::istringstream in(fen);
  std::string placement, side, castling = "-", enpassant = "-", rest;
  in >> placement >> side >> castling >> enpassant;
  std::getline(in, rest);
  std::vector<std::string> ranks;
  std::string rank;
  for (char c : placement) {
    if (c == '/') {
      ranks.push_back(rank);
      rank.clear();
    } else {
      rank += std::isalpha(static_cast<unsigned char>(c))
                  ? static_cast<char>(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c))
                  : c;
    }
  }
  ranks.push_back(rank);
  std::string mirrored;
  for (auto it = ranks.rbegin(); it != ranks.rend(); ++it) {
    if (!mirrored.empty()) mirrored += '/';
    mirrored += *it;
  }
  std::string castle;
  for (char c : std::string("KQkq")) {
    const char source = std::isupper(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c))
                                                                   : static_cast<char>(std::toupper(c));
    if (castling.find(source) != std::string::npos) castle += c;
  }
  if (castle.empty()) castle += '-';
  if (enpassant != "-") enpassant[1] = static_cast<char>('1' + ('8' - enpassant[1]));
  mirrored += side == "w" ? " b " : " w ";
  mirrored += castle;
  mirrored += ' ';
  mirrored += enpassant;
  mirrored += rest;
  return mirrored;
}

}  // namespace tolvex::testing
