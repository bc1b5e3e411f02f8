// A graphical interface gone wild: random protocol lines sent to the engine in xboard mode
// while it thinks, ponders and analyses, with a referee that mirrors the game. Each seed
// fixes the driver's choices; the engine's replies steer the game. Any hang, crash,
// sanitizer report, illegal or unwanted move, lost answer, or a position that drifts from
// the referee's fails the run with the lines sent so far.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/control/game_referee.h"
#include "tests/control/test_directory.h"
#include "tests/platform/engine_process.h"

namespace tolvex::match_tests {
namespace {

// Positions set up with "setboard": castling, en passant, promotions, a mate in one, the
// side to move without a legal move (stalemate), and bare endings.
constexpr const char* POSITIONS[] = {
    "r3k2r/pppq1ppp/2npbn2/4p3/2B1P3/2NP1N2/PPPQ1PPP/R3K2R w KQkq - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "4k3/1P6/8/8/8/8/6p1/4K3 b - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1",
    "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
    "8/8/8/8/8/1k6/2q5/K7 w - - 0 1",
    "8/8/4k3/8/4P3/4K3/8/8 w - - 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
    "8/8/8/8/8/5k2/8/5K2 b - - 0 1",
};

// Positions no game can reach: no king, too many kings, a cut-off placement.
constexpr const char* BROKEN_POSITIONS[] = {
    "8/8/8/8 w",
    "kkkkkkkk/8/8/8/8/8/8/KKKKKKKK w",
    "8/8/8/8/8/8/8/8 b - - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w",
};

// Words that name no command (nothing begins with 'z' or 'y') and no move.
constexpr const char* GARBAGE[] = {"zork", "yak42", "zz-top", "y", "z9z9", "zeta=1", "yes;no", "z\tz"};

constexpr const char* CLOCK_LINES[] = {"otim 123", "time 456", "otim 3000", "time 2500", "time 150"};

constexpr const char* LIMIT_LINES[] = {"st 1", "st 0.3", "st 0.1", "sd 3", "sd 4", "sd 5", "sd 6",
                                       "level 0 0:05 0.1", "level 40 0:05 0"};

bool Begins(const std::string& line, const std::string& prefix) { return line.rfind(prefix, 0) == 0; }

// A line that shows a fault inside the engine, whatever the protocol state.
bool FaultLine(const std::string& line) {
  for (const char* mark : {"AddressSanitizer", "LeakSanitizer", "runtime error:", "ERROR", "called from"})
    if (line.find(mark) != std::string::npos) return true;
  return false;
}

enum class State {
  kDriverTurn,  // not in force mode, the side to move is the driver's (the engine may ponder)
  kEngineTurn,  // the engine searches its move
  kForce,       // force mode, nothing searches
  kAnalyze,     // analyze mode (entered from force mode)
  kGameOver,    // the side to move has no legal move, the engine does not move any more
};

struct Abort {};

class XboardFuzzer {
 public:
  explicit XboardFuzzer(unsigned seed) : random_(seed) {}

  void Run(int steps) {
    if (!engine_.Started()) Fail("the engine did not start");
    Send("xboard");
    Send("protover 2");
    Await([](const std::string& l) { return l == "feature done=1"; }, "feature done=1", 20000, Moves::kForbidden);
    Send("new");
    Send("resign 0");
    Send(Chance(50) ? "st 0.5" : "st 0.2");
    Send(Pick(LIMIT_LINES));
    if (Chance(70)) Send("hard");
    if (Chance(80)) Send("post");
    Reset("");
    state_ = State::kDriverTurn;
    Sync();
    for (int step = 0; step < steps; ++step) Step();
    if (Chance(40)) {
      // The interface goes away in the middle of whatever runs: the end of input ends the
      // engine cleanly, from a search, a ponder search or an analysis alike.
      const int code = engine_.Finish();
      CheckTail(true);
      if (code != 0) Fail("exit code " + std::to_string(code) + " at the end of input");
      return;
    }
    // Nothing may still be thinking when "quit" arrives.
    if (state_ == State::kEngineTurn) AwaitEngineMove();
    if (state_ == State::kAnalyze) LeaveAnalysis();
    Sync();
    Send("quit");
    const int code = engine_.Finish();
    CheckTail();
    if (code != 0) Fail("exit code " + std::to_string(code));
  }

 private:
  enum class Moves { kForbidden, kPlayed };

  [[noreturn]] void Fail(const std::string& why) {
    const std::string& text = engine_.Transcript();
    ADD_FAILURE() << why << "\n--- lines sent:\n" << sent_ << "--- game: " << referee_->MoveList()
                  << "\n--- last engine output:\n"
                  << text.substr(text.size() > 6000 ? text.size() - 6000 : 0);
    throw Abort{};
  }

  void Send(const std::string& line) {
    sent_ += line.size() > 200 ? line.substr(0, 60) + "...(" + std::to_string(line.size()) + " bytes)" : line;
    sent_ += '\n';
    engine_.Send(line);
  }

  // Lets the engine get on with its search; its lines stay unread.
  static void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

  bool Chance(int percent) { return static_cast<int>(random_() % 100) < percent; }
  int Below(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
  template <typename T, std::size_t N>
  const char* Pick(const T (&table)[N]) {
    return table[Below(static_cast<int>(N))];
  }

  void Reset(const std::string& fen) {
    start_fen_ = fen;
    played_.clear();
    referee_ = std::make_unique<GameReferee>(fen);
    hint_.clear();
  }

  void Rebuild() {
    referee_ = std::make_unique<GameReferee>(start_fen_);
    for (const std::string& move : played_) referee_->Play(referee_->Parse(move));
  }

  void PlayOnReferee(MoveWord move) {
    played_.push_back(GameReferee::Coordinates(move));
    referee_->Play(move);
  }

  void TakeBack(int plies) {
    played_.resize(played_.size() - static_cast<std::size_t>(plies));
    Rebuild();
  }

  // The engine's line "move X": legal here, with honest check marks; it is played.
  void TakeEngineMove(const std::string& line) {
    const std::string text = line.substr(5);
    const MoveWord move = referee_->Parse(text);
    if (move == 0) Fail("illegal engine move \"" + text + "\" in " + referee_->PositionFen());
    const std::string mark = referee_->CheckMarkFault(text, move);
    if (!mark.empty()) Fail("engine move " + text + ": " + mark);
    PlayOnReferee(move);
    hint_.clear();
    ++engine_moves_;
  }

  // Reads lines until want holds. A "move" line is played when moves may come, else a fault.
  std::string Await(const std::function<bool(const std::string&)>& want, const std::string& what, int timeout_ms,
                    Moves moves) {
    for (;;) {
      const std::string line = engine_.WaitForLine([](const std::string&) { return true; }, timeout_ms);
      if (line == "<timeout>") Fail("no " + what + " within " + std::to_string(timeout_ms) + " ms (a hang)");
      if (line == "<eof>") Fail("the engine ended while " + what + " was awaited");
      if (FaultLine(line)) Fail("fault reported: " + line);
      if (Begins(line, "Hint: ")) hint_ = line.substr(6);
      if (Begins(line, "pong ") && !want(line)) Fail("unexpected " + line + " while " + what + " was awaited");
      if (Begins(line, "move ")) {
        if (moves == Moves::kForbidden) Fail("\"" + line + "\" sent when no move may be");
        TakeEngineMove(line);
        if (want(line)) return line;
        moves = Moves::kForbidden;  // one move per search
        continue;
      }
      if (want(line)) return line;
    }
  }

  // Every line sent so far has been handled once the pong arrives.
  void Sync(Moves moves = Moves::kForbidden, int timeout_ms = 15000) {
    const std::string pong = "pong " + std::to_string(++ping_);
    Send("ping " + std::to_string(ping_));
    Await([&pong](const std::string& l) { return l == pong; }, pong, timeout_ms, moves);
  }

  void Expect(const std::string& prefix, Moves moves = Moves::kForbidden) {
    Await([&prefix](const std::string& l) { return Begins(l, prefix); }, "\"" + prefix + "...\"", 15000, moves);
  }

  // The engine's position (placement, side, castling) must be the referee's.
  void CheckPosition() {
    Send("savepos");
    std::string line = Await([](const std::string& l) { return Begins(l, "setboard "); }, "savepos's FEN", 15000,
                             Moves::kForbidden);
    line = FirstThreeFenFields(line.substr(9));
    if (line != referee_->PositionFen())
      Fail("engine position " + line + " differs from the game's " + referee_->PositionFen());
  }

  // A move text no legal move answers to.
  std::string IllegalMove() {
    static constexpr const char* shapes[] = {"e2e5", "a1a1", "Ke8", "Qxh9", "O-O-O", "b7b8q", "Nb3", "h1h8"};
    for (;;) {
      std::string text;
      if (Chance(50)) {
        text = Pick(shapes);
      } else {
        for (int i = 0; i < 2; ++i) {
          text += static_cast<char>('a' + Below(8));
          text += static_cast<char>('1' + Below(8));
        }
      }
      if (referee_->Parse(text) == 0) return text;
    }
  }

  std::string LongLine() {
    std::string line = "z";
    const int length = 100 + Below(12000);
    while (static_cast<int>(line.size()) < length) line += Chance(10) ? ' ' : static_cast<char>('a' + Below(26));
    return line;
  }

  bool GameOver() { return referee_->LegalMoves().empty(); }

  // Lines that change nothing in the game, for any moment the engine is not searching.
  void HarmlessLine(bool analyzing) {
    const char* lower = analyzing ? "illegal move:" : "Illegal move";
    switch (Below(11)) {
      case 0: Send("."); Expect("stat01:"); break;
      case 1: Send("?"); break;
      case 2: Send("hint"); break;
      case 3: Send("bk"); break;
      case 4: Send(Pick(CLOCK_LINES)); break;
      case 5: Send("draw"); break;
      case 6: Send(Pick(GARBAGE)); Expect(lower); break;
      case 7: Send(LongLine()); Expect(lower); break;
      case 8: Send(IllegalMove()); Expect(lower); break;
      case 9: Send(Chance(50) ? "easy" : "hard"); break;
      default: Send(Pick(LIMIT_LINES)); break;
    }
    Sync();
  }

  void Step() {
    switch (state_) {
      case State::kDriverTurn: return DriverTurn();
      case State::kEngineTurn: return EngineTurn();
      case State::kForce: return ForceStep();
      case State::kAnalyze: return AnalyzeStep();
      case State::kGameOver: return GameOverStep();
    }
  }

  // The driver plays the side to move; the engine replies unless the move ends the game.
  void PlayDriverMove() {
    const std::vector<MoveWord> legal = referee_->LegalMoves();
    MoveWord move = legal[static_cast<std::size_t>(Below(static_cast<int>(legal.size())))];
    if (!hint_.empty() && Chance(40) && referee_->Parse(hint_) != 0) move = referee_->Parse(hint_);
    const std::string text = Chance(50) ? referee_->San(move) : GameReferee::Coordinates(move);
    if (Chance(30)) Send(Pick(CLOCK_LINES));
    Send(text);
    PlayOnReferee(move);
    hint_.clear();
    if (!GameOver()) {
      state_ = State::kEngineTurn;
      return;
    }
    // The engine has no move: it announces the end and sends none.
    AwaitEndWithoutMove();
  }

  // The engine, left without a legal move, announces the end and sends no move. It hands
  // the move to the other side all the same, so its position no longer has the game's
  // side to move: a new game or position comes next.
  void AwaitEndWithoutMove() {
    if (referee_->Judge() == GameEnd::kCheckmate)
      Expect(referee_->WhiteToMove() ? "0-1 {Black mates}" : "1-0 {White mates}");
    else
      Expect("1/2-1/2 {stalemate}");
    Sync();
    state_ = State::kGameOver;
    side_handed_over_ = true;
  }

  void SetBoard() {
    if (Chance(15)) {
      // A position the engine refuses: it tells the user and keeps the game as it was.
      Send(std::string("setboard ") + Pick(BROKEN_POSITIONS));
      Expect("tellusererror Illegal position");
      return;
    }
    const std::string fen = Pick(POSITIONS);
    Send("setboard " + fen);
    Reset(fen);
    side_handed_over_ = false;
  }

  // "new" brings back the resignation setting of the start, so it is switched off again.
  void SendNew() {
    Send("new");
    Send("resign 0");
    Reset("");
    side_handed_over_ = false;
  }

  void NewGame() {
    SendNew();
    Sync();
    state_ = State::kDriverTurn;
  }

  void DriverTurn() {
    if (GameOver()) {
      state_ = State::kGameOver;
      return;
    }
    const int roll = Below(100);
    if (roll < 40 || played_.size() > 160) {
      if (played_.size() > 160) return NewGame();
      return PlayDriverMove();
    }
    if (roll < 50) return Sync();
    if (roll < 72) return HarmlessLine(false);
    if (roll < 80) {
      Send("force");
      Sync();
      state_ = State::kForce;
      return;
    }
    if (roll < 82) return NewGame();
    if (roll < 84 && played_.size() >= 2) {
      // Taken back while the engine waits (perhaps pondering): the driver moves again.
      const bool both = Chance(60);
      Send(both ? "remove" : "undo");
      TakeBack(both ? 2 : 1);
      Sync();
      if (Chance(50)) {
        Send("force");
        CheckPosition();
        state_ = State::kForce;
      }
      return;
    }
    if (roll < 88) {
      // Set up while waiting (perhaps pondering): the engine waits for the side to move.
      SetBoard();
      Sync();
      state_ = GameOver() ? State::kGameOver : State::kDriverTurn;
      return;
    }
    if (roll < 90) {
      // Analysis from the game; leaving it goes back to waiting for the driver's move.
      Send("analyze");
      Expect("Analyze Mode:");
      analysis_from_game_ = true;
      state_ = State::kAnalyze;
      return;
    }
    if (roll < 92) {
      // An interface that sets up a game sends its lines in one burst.
      Send("force");
      for (int plies = Below(4); plies > 0 && !GameOver(); --plies) {
        const std::vector<MoveWord> legal = referee_->LegalMoves();
        const MoveWord move = legal[static_cast<std::size_t>(Below(static_cast<int>(legal.size())))];
        Send(Chance(50) ? referee_->San(move) : GameReferee::Coordinates(move));
        PlayOnReferee(move);
      }
      if (GameOver()) {
        state_ = State::kForce;
        return Sync();
      }
      Send(Pick(CLOCK_LINES));
      Send("go");
      state_ = State::kEngineTurn;
      return;
    }
    if (roll < 95) {
      Send("go");
      state_ = State::kEngineTurn;
      return;
    }
    Send("result 1/2-1/2 {x}");
    if (Chance(50)) return NewGame();
    Send("force");
    Sync();
    state_ = State::kForce;
  }

    // The engine's move arrives; pings sent during the search are answered after it, each
  // one, in order.
  void AwaitEngineMove(int pings_pending = 0) {
    Await([](const std::string& l) { return Begins(l, "move "); }, "the engine's move", 30000, Moves::kPlayed);
    for (int number = ping_ - pings_pending + 1; number <= ping_; ++number) {
      const std::string pong = "pong " + std::to_string(number);
      Await([&pong](const std::string& l) { return l == pong; }, pong + " after the move", 15000,
            Moves::kForbidden);
    }
    state_ = GameOver() ? State::kGameOver : State::kDriverTurn;
  }

  // Lines while the engine searches its move, sent at a random moment of the search.
  void EngineTurn() {
    if (Chance(50)) {
      AwaitEngineMove();
      return;
    }
    Pause(Below(400));
    const int roll = Below(100);
    if (roll < 25) {
      const int pings = Chance(60) ? 1 : 2 + Below(3);
      for (int i = 0; i < pings; ++i) Send("ping " + std::to_string(++ping_));
      return AwaitEngineMove(pings);
    }
    if (roll < 40) {
      Send(Chance(50) ? "." : "?");
      return AwaitEngineMove();
    }
    if (roll < 55) {
      // The search stops and its move is not sent; one sent before "force" was read counts.
      Send("force");
      Sync(Moves::kPlayed);
      state_ = State::kForce;
      return;
    }
    if (roll < 62) {
      Send("new");
      Sync(Moves::kPlayed);
      Send("resign 0");
      Reset("");
      side_handed_over_ = false;
      state_ = State::kDriverTurn;
      return;
    }
    // Lines the search takes in passing (or refuses): none may change the game.
    static constexpr const char* passing[] = {"hint", "bk", "draw", "otim 123", "time 456", "zork",
                                              "post", "easy", "hard", "a1a1"};
    Send(Pick(passing));
    if (Chance(30)) Send(LongLine());
    AwaitEngineMove();
  }

  void ForceStep() {
    const int roll = Below(100);
    if (roll < 30 && !GameOver()) {
      const std::vector<MoveWord> legal = referee_->LegalMoves();
      const MoveWord move = legal[static_cast<std::size_t>(Below(static_cast<int>(legal.size())))];
      Send(Chance(50) ? referee_->San(move) : GameReferee::Coordinates(move));
      PlayOnReferee(move);
      if (Chance(30)) Sync();
      return;
    }
    if (roll < 38 && !played_.empty()) {
      Send("undo");
      TakeBack(1);
      return;
    }
    if (roll < 43 && played_.size() >= 2) {
      Send("remove");
      TakeBack(2);
      return;
    }
    if (roll < 50) return SetBoard();
    if (roll < 62) {
      Sync();
      return CheckPosition();
    }
    if (roll < 75) return HarmlessLine(false);
    if (roll < 85) {
      CheckPosition();
      analysis_from_game_ = false;
      Send("analyze");
      Expect("Analyze Mode:");
      state_ = State::kAnalyze;
      return;
    }
    if (roll < 88) return NewGame();
    // "go": the engine plays the side to move, or announces that it has no move.
    CheckPosition();
    Send("go");
    if (!GameOver()) {
      state_ = State::kEngineTurn;
      return;
    }
    AwaitEndWithoutMove();
  }

  void LeaveAnalysis() {
    Send("exit");
    Expect("analyze complete.");
    Sync();
    if (analysis_from_game_) {
      analysis_from_game_ = false;
      state_ = GameOver() ? State::kGameOver : State::kDriverTurn;
      return;
    }
    state_ = State::kForce;
    CheckPosition();
  }

  void AnalyzeStep() {
    if (Chance(30)) Pause(Below(200));
    const int roll = Below(100);
    if (roll < 30 && !GameOver()) {
      const std::vector<MoveWord> legal = referee_->LegalMoves();
      const MoveWord move = legal[static_cast<std::size_t>(Below(static_cast<int>(legal.size())))];
      Send(Chance(50) ? referee_->San(move) : GameReferee::Coordinates(move));
      PlayOnReferee(move);
      return;
    }
    if (roll < 40 && !played_.empty()) {
      Send(Chance(50) ? "back" : "undo");
      TakeBack(1);
      return;
    }
    if (roll < 45) return SetBoard();
    if (roll < 55) return Sync();
    if (roll < 62) return CheckPosition();
    if (roll < 82) return HarmlessLine(true);
    LeaveAnalysis();
  }

  void GameOverStep() {
    const int roll = Below(100);
    if (roll < 20) return HarmlessLine(false);
    if (roll < 40) {
      Send("force");
      if (side_handed_over_) SetBoard();
      Sync();
      state_ = State::kForce;
      return;
    }
    if (roll < 60) {
      SetBoard();
      Sync();
      state_ = GameOver() ? State::kGameOver : State::kDriverTurn;
      return;
    }
    NewGame();
  }

  // Nothing after the last pong but the engine's own farewell; a search cut short by the
  // end of input may still send the move it found.
  void CheckTail(bool search_may_end = false) {
    std::string line;
    while (engine_.TakeLine(&line))
      if (FaultLine(line) || (Begins(line, "move ") && !search_may_end)) Fail("at the end: " + line);
  }

 public:
  int EngineMoves() const { return engine_moves_; }

 private:
  std::mt19937 random_;
  TestDirectory directory_;
  EngineProcess engine_{TOLVEX_BINARY, directory_.path().string()};
  std::unique_ptr<GameReferee> referee_ = std::make_unique<GameReferee>();
  std::string start_fen_;
  std::vector<std::string> played_;
  std::string hint_;
  std::string sent_;
  State state_ = State::kForce;
  bool side_handed_over_ = false;
  bool analysis_from_game_ = false;
  int ping_ = 0;
  int engine_moves_ = 0;
};

class XboardFuzz : public testing::TestWithParam<unsigned> {};

TEST_P(XboardFuzz, RandomProtocolLinesKeepTheEngineInStepWithTheGame) {
  XboardFuzzer fuzzer(GetParam());
  try {
    fuzzer.Run(300);
  } catch (const Abort&) {
  }
  RecordProperty("engine_moves", fuzzer.EngineMoves());
}

INSTANTIATE_TEST_SUITE_P(Seeds, XboardFuzz, testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

}  // namespace
}  // namespace tolvex::match_tests
