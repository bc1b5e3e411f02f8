// Book creation benchmark: build/bench/book_creation [games] [plies]. Writes random legal
// games as PGN into a fresh directory (made at run time, removed afterwards), builds a book
// from them with "book create <pgn> 30" and reports games and moves per second.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "board/attacks.h"
#include "board/lookup_tables.h"
#include "board/make_move.h"
#include "board/move_generation.h"
#include "board/move_text.h"
#include "board/position_setup.h"
#include "book/book_files.h"
#include "book/book_settings.h"
#include "common/control_block.h"
#include "common/game_state.h"
#include "common/words.h"
#include "platform/page_memory.h"

namespace {

using namespace tolvex;

const char* const RESULTS[] = {"1-0", "0-1", "1/2-1/2"};

// Plays up to plies random legal moves from the start position and writes them as one game.
int WriteRandomGame(std::FILE* pgn, std::mt19937& random, int game, int plies) {
  // The whole game is played at ply 1. The move generator reads ply_status[1], and ApplyMove at
  // ply 1 leaves the status after the move in ply_status[2].
  SmpBlock* root = RootBlock();
  SetUpStartPosition(&root->ply_status[1]);
  const char* result = RESULTS[random() % 3];
  std::fprintf(pgn, "[Event \"bench\"]\n[Site \"generated\"]\n[Round \"%d\"]\n[Result \"%s\"]\n\n", game, result);
  int wtm = 1, played = 0;
  for (; played < plies; ++played) {
    MoveWord moves[MAX_MOVES_PER_POSITION], legal[MAX_MOVES_PER_POSITION];
    MoveWord* const end = ListAllMoves(root, 1, wtm, moves);
    int count = 0;
    // The generator may list moves that leave the mover's own king attacked, so each one is tried
    // on the board, tested and taken back. RetractMove has to run whether or not the move was
    // kept, or the next trial would start from the wrong board.
    for (MoveWord* m = moves; m < end; ++m) {
      ApplyMove(root, *m, 1, wtm);
      if (!SideInCheck(root, wtm)) legal[count++] = *m;
      RetractMove(root, *m, 1, wtm);
    }
    // Mate and stalemate end the game early. The result was drawn before the first move, so it
    // does not depend on how the game ends.
    if (count == 0) break;
    const MoveWord move = legal[random() % static_cast<unsigned>(count)];
    // Black's moves carry no number: half-moves 0 and 1 print as "1. x y", and half-move 2 starts
    // "2.".
    if (wtm) std::fprintf(pgn, "%d. ", played / 2 + 1);
    // The text has to be rendered before ApplyMove below, while the board still shows the position
    // the move is played from.
    std::fprintf(pgn, "%s ", RenderMoveText(root, move, 1, wtm));
    if (played % 12 == 11) std::fprintf(pgn, "\n");
    ApplyMove(root, move, 1, wtm);
    // Copying the new status back to ply 1 makes the position after the move the start of the next
    // turn, so the game can go on for any number of plies without climbing the ply array.
    root->ply_status[1] = root->ply_status[2];
    wtm = !wtm;
  }
  std::fprintf(pgn, "%s\n\n", result);
  return played;
}

}  // namespace

int main(int argc, char** argv) {
  const int games = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int plies = argc > 2 ? std::atoi(argv[2]) : 60;
  control_block = static_cast<ControlBlock*>(AllocatePages(sizeof(ControlBlock)));
  control_block->block_table[0] = static_cast<SmpBlock*>(AllocatePages(sizeof(SmpBlock)));
  control_block->display_mask = 0xcff;
  BuildBoardTables();
  const auto directory =
      std::filesystem::temp_directory_path() / ("tolvex-bookbench-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directory(directory);
  // The relative names games.pgn and book.bin used below resolve inside the scratch directory
  // because of this change.
  std::filesystem::current_path(directory);
  // The fixed seed gives the same games for the same arguments, so runs can be compared.
  std::mt19937 random(12345);
  std::FILE* pgn = std::fopen("games.pgn", "w");
  long long moves = 0;
  for (int game = 1; game <= games; ++game) moves += WriteRandomGame(pgn, random, game, plies);
  // Closing flushes the buffered text; the file size and the book command below need the complete
  // file.
  std::fclose(pgn);
  std::fprintf(stderr, "generated %d games, %lld moves, %.1f MB of PGN\n", games, moves,
               static_cast<double>(std::filesystem::file_size("games.pgn")) / 1e6);
  // Generating the games stays outside the timed part.
  const auto start = std::chrono::steady_clock::now();
  WordBuffers words;
  const int count = BreakLineIntoWords("book create games.pgn 30", " ", words.words);
  ExecuteBookCommand(words.words, count, RootBlock());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr, "book creation: %.2f s, %.0f games/s, %.0f moves/s (all moves read), book %.1f MB\n", seconds,
               games / seconds, static_cast<double>(moves) / seconds,
               static_cast<double>(std::filesystem::file_size("book.bin")) / 1e6);
  CloseBookFiles();
  // The process leaves the directory before deleting it, since some platforms refuse to remove the
  // current directory.
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  std::filesystem::remove_all(directory);
  return 0;
}
