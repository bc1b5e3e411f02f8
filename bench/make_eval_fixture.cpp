// Plays short games with a two-ply greedy player and prints a position every few moves: the
// positions of the evaluation tests and benchmark (tests/fixtures/eval-positions.txt).
#include <cstdio>
#include <random>
#include <string>

#include "board/attacks.h"
#include "board/lookup_tables.h"
#include "board/make_move.h"
#include "board/move_generation.h"
#include "board/position_setup.h"
#include "common/control_block.h"
#include "common/game_state.h"
#include "common/words.h"
#include "eval/evaluate.h"
#include "tests/eval/fen_text.h"

using namespace tolvex;

namespace {

// Filters the generated list in place and returns the new end, which equals list when the side has
// no legal move. The write pointer never passes the read pointer, so no unread move is
// overwritten.
MoveWord* LegalMoves(SmpBlock* block, int ply, int wtm, MoveWord* list) {
  MoveWord* end = SideInCheck(block, wtm) ? ListEscapesFromCheck(block, ply, wtm, list)
                                          : ListAllMoves(block, ply, wtm, list);
  MoveWord* kept = list;
  for (MoveWord* m = list; m < end; ++m) {
    ApplyMove(block, *m, ply, wtm);
    if (!SideInCheck(block, wtm)) *kept++ = *m;
    RetractMove(block, *m, ply, wtm);
  }
  return kept;
}

// The mover's view after its move and the opponent's best capture reply.
int ScoreMove(SmpBlock* block, MoveWord move, int wtm) {
  // The rating is from the view of the side passed in, so the opponent's rating is negated to get
  // the mover's. If the opponent sees -50, worst starts at 50; a capture after which the mover
  // rates 20 lowers it to 20. Quiet replies are not looked at.
  ApplyMove(block, move, 1, wtm);
  int worst = -RatePosition(block, 2, !wtm, -99999, 99999);
  MoveWord replies[256];
  MoveWord* end = ListCaptureMoves(block, 2, !wtm, replies);
  for (MoveWord* r = replies; r < end; ++r) {
    ApplyMove(block, *r, 2, !wtm);
    // A capture that exposes the replying king is no legal reply and must not lower the score, but
    // it still has to be taken back.
    if (!SideInCheck(block, !wtm)) {
      const int score = RatePosition(block, 3, wtm, -99999, 99999);
      if (score < worst) worst = score;
    }
    RetractMove(block, *r, 2, !wtm);
  }
  RetractMove(block, move, 1, wtm);
  return worst;
}

void PlayGame(SmpBlock* root, const char* start, std::mt19937& random, int& printed) {
  WordBuffers words;
  const int count = BreakLineIntoWords(start, " ", words.words);
  LoadPositionFromFen(&root->ply_status[0], count, words.words, 0);
  root->ply_status[1] = root->ply_status[0];
  root->ply_list_start[1] = root->move_store;
  int wtm = game_wtm;
  for (int ply = 0; ply < 160; ++ply) {
    MoveWord moves[256];
    MoveWord* end = LegalMoves(root, 1, wtm, moves);
    // The game stops at mate, at stalemate or when the fifty-move count reaches 90.
    if (end == moves || root->ply_status[1].fifty_move_count >= 90) return;
    // This random choice stands for the first six half-moves, which makes the games differ. From
    // ply 6 on the scored choice below replaces it.
    MoveWord chosen = moves[random() % (end - moves)];
    if (ply >= 6) {
      int best = -1000000;
      for (MoveWord* m = moves; m < end; ++m) {
        game_wtm = wtm;
        // The added 0 to 29 points let a slightly weaker move win: 10 + 29 beats 35 + 3. The
        // initial best lies far below the scores, so the first move is taken at once.
        const int score = ScoreMove(root, *m, wtm) + static_cast<int>(random() % 30);
        if (score > best) best = score, chosen = *m;
      }
    }
    ApplyMove(root, chosen, 1, wtm);
    // The status after the move becomes that of ply 1, so each turn is again generated and scored
    // from ply 1.
    root->ply_status[1] = root->ply_status[2];
    wtm = !wtm;
    // Prints after plies 10, 15, 20 and so on up to 155, at most 30 positions a game. wtm has
    // already been flipped, so the text names the side now to move.
    if (ply >= 8 && ply % 5 == 0) {
      std::printf("%s\n", testing::PositionFen(root, 1, wtm).c_str());
      ++printed;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int games = argc > 1 ? std::atoi(argv[1]) : 12;
  control_block = new ControlBlock{};
  control_block->block_table[0] = new SmpBlock{};
  BuildBoardTables();
  SmpBlock* root = RootBlock();
  // One generator with a fixed seed serves all games in turn, so the draws repeat from run to run.
  std::mt19937 random(20261227);
  int printed = 0;
  // Games alternate between the usual start position and one without queens and knights.
  const char* starts[] = {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                          "r1b1kb1r/pppppppp/8/8/8/8/PPPPPPPP/R1B1KB1R w KQkq - 0 1"};
  for (int g = 0; g < games; ++g) PlayGame(root, starts[g % 2], random, printed);
  std::fprintf(stderr, "%d positions\n", printed);
  return 0;
}
