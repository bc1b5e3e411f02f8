// FEN text of a position and its colour-mirrored twin, for the evaluation tests.
#pragma once

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "common/smp_block.h"

namespace tolvex::testing {

// The root block's position as FEN, castling and en passant from ply_status[ply].
inline std::string PositionFen(const SmpBlock* block, int ply, int wtm) {
  const char* letter_of = " PNKxBRQ";
  std::string fen;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const int code = block->board_state.board[rank * 8 + file];
      if (code == 0) {
        ++empty;
        continue;
      }
      if (empty) fen += static_cast<char>('0' + empty);
      empty = 0;
      const char c = letter_of[code > 0 ? code : -code];
      fen += code > 0 ? c : static_cast<char>(std::tolower(c));
    }
    if (empty) fen += static_cast<char>('0' + empty);
    if (rank) fen += '/';
  }
  const PlyStatus& s = block->ply_status[ply];
  fen += wtm ? " w " : " b ";
  std::string castle;
  if (s.white_castling > 0 && (s.white_castling & 1)) castle += 'K';
  if (s.white_castling > 0 && (s.white_castling & 2)) castle += 'Q';
  if (s.black_castling > 0 && (s.black_castling & 1)) castle += 'k';
  if (s.black_castling > 0 && (s.black_castling & 2)) castle += 'q';
  fen += castle.empty() ? "-" : castle;
  if (s.enpassant_square) {
    fen += ' ';
    fen += static_cast<char>('a' + (s.enpassant_square & 7));
    fen += static_cast<char>('1' + (s.enpassant_square >> 3));
  } else {
    fen += " -";
  }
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
