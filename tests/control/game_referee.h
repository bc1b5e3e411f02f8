// The arbiter of a game between two programs: the position, the legality of each move and
// the rules that end a game, kept on a search block of its own so that an engine running in
// the same process is not disturbed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/smp_block.h"

namespace tolvex::match_tests {

// Placement, side to move and castling rights: the first three fields of a FEN text.
std::string FirstThreeFenFields(const std::string& fen);

enum class GameEnd { kNone, kCheckmate, kStalemate, kRepetition, kFiftyMoves, kMaterial };

class GameReferee {
 public:
  // The standard start position, or the FEN's position (the fifty-move count starts at 0).
  explicit GameReferee(const std::string& fen = "");

  bool WhiteToMove() const { return wtm_ != 0; }
  int PliesPlayed() const { return static_cast<int>(moves_.size()); }
  const std::vector<std::string>& SanMoves() const { return moves_; }

  // The one legal move the text names (SAN or coordinates), 0 for none.
  MoveWord Parse(const std::string& text);
  std::string San(MoveWord move);
  static std::string Coordinates(MoveWord move);
  // Empty when the "+" / "#" marks of a SAN text fit what the legal move does, else why not.
  std::string CheckMarkFault(const std::string& text, MoveWord move);
  void Play(MoveWord move);
  // The legal moves of the side to move.
  std::vector<MoveWord> LegalMoves();
  // Placement, side to move and castling rights, the first three fields of a FEN.
  std::string PositionFen() const;

  // The rule that ends the game in the current position, if any; mate and stalemate first.
  GameEnd Judge();
  // The result and reason text of an ending.
  std::string ResultOf(GameEnd end) const;
  static const char* ReasonOf(GameEnd end);
  // Whether a result line ("1-0", "0-1", "1/2-1/2") from the side claimer_white holds now:
  // a loss of its own side is a resignation, a win needs the other side mated, a draw one of
  // the drawing rules.
  bool ClaimHolds(const std::string& result, bool claimer_white);
  // Tolvex's own, looser material claim: no pawns, rooks or queens, and each side at most
  // one minor piece, or two knights against at most one. Mate is still possible in some of
  // these (knight against bishop, two knights), so a strict arbiter would refuse the claim;
  // the match accepts it as the engine's known rule.
  bool EngineMaterialDraw() const;

  // The moves as numbered SAN, for failure reports.
  std::string MoveList() const;

 private:
  // Legal moves of the side to move in the position whose status is at ply.
  int LegalMoveCount(int ply);
  bool InCheck() const;
  bool InsufficientMaterial() const;
  int Repetitions() const;

  std::unique_ptr<SmpBlock> block_;
  int wtm_ = 1;
  std::vector<std::string> moves_;
  // Keys of the positions since the last pawn move or capture, the current one last.
  std::vector<std::uint64_t> keys_;
};

}  // namespace tolvex::match_tests
