/*
 * Plays one game between two engine processes over the xboard protocol, relaying each accepted
 * move to the other side and checking it on a GameReferee. PlayXboardGame runs an XboardGame
 * through three phases: handshake and opening, alternating moves, shutdown. Engine output reaches
 * the game through Handle, called by Pump while the game waits and by the exit paths when they
 * drain what is left; it updates the seat, the received move, the result or the fault. The first
 * fault and the first result are the ones kept, and either stops play. The handshake has to come
 * first because the announced features decide how moves are written.
 */
#include "tests/control/xboard_match.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

#include "tests/control/game_referee.h"
#include "tests/control/test_directory.h"
#include "tests/platform/engine_process.h"

namespace tolvex::match_tests {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int HANDSHAKE_LIMIT_MS = 30000;
constexpr int QUIT_LIMIT_MS = 10000;

// Searching backwards from position 0 can match only at the start, so the rest of a long line is
// not scanned.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

std::string FirstWord(const std::string& line) {
  std::istringstream words(line);
  std::string word;
  words >> word;
  return word;
}

bool IsResultWord(const std::string& word) { return word == "1-0" || word == "0-1" || word == "1/2-1/2"; }

// The name=value pairs of a feature line; a value may be quoted and hold blanks.
std::vector<std::pair<std::string, std::string>> ReadFeatures(const std::string& line) {
  // Example: feature ping=1 myname="A B" done=1 gives (ping, 1), (myname, A B) and (done, 1).
  std::vector<std::pair<std::string, std::string>> features;
  std::size_t at = std::string("feature").size();
  while (at < line.size()) {
    while (at < line.size() && line[at] == ' ') ++at;
    const std::size_t equals = line.find('=', at);
    if (equals == std::string::npos) break;
    const std::string name = line.substr(at, equals - at);
    std::size_t end;
    std::string value;
    if (equals + 1 < line.size() && line[equals + 1] == '"') {
      end = line.find('"', equals + 2);
      // A missing closing quote lets the value run to the end of the line; the step past the quote
      // then exceeds the line size, which ends the loop.
      if (end == std::string::npos) end = line.size();
      value = line.substr(equals + 2, end - equals - 2);
      ++end;
    } else {
      end = line.find(' ', equals);
      if (end == std::string::npos) end = line.size();
      value = line.substr(equals + 1, end - equals - 1);
    }
    features.emplace_back(name, value);
    at = end;
  }
  return features;
}

// "0:05" for five seconds: xboard's minutes:seconds base.
std::string LevelCommand(int base_ms, int increment_ms) {
  char text[64];
  // Whole seconds only: a base of 65900 ms and an increment of 100 ms give "level 0 1:05 0.1",
  // while the seat's own clock keeps the full 65900.
  const int seconds = base_ms / 1000;
  std::snprintf(text, sizeof(text), "level 0 %d:%02d %g", seconds / 60, seconds % 60, increment_ms / 1000.0);
  return text;
}

// One engine with its process, its announced features and its clock. The flags start at the values
// used when the engine does not mention a feature: coordinates without "usermove", no ping, clock
// lines sent.
struct Seat {
  MatchEngine engine;
  bool white = true;
  char tag = 'W';
  TestDirectory directory;
  // Declared after directory, so it is destroyed first: the process object goes away before the
  // directory it was started in.
  std::unique_ptr<EngineProcess> process;
  bool features_done = false;
  bool san = false;
  bool usermove = false;
  bool ping = false;
  bool time = true;
  bool needs_go = true;
  bool gone = false;  // its exit was already seen
  long clock_ms = 0;
  bool flagged = false;
  // Ping numbers start at 1, so -1 matches no awaited pong.
  int pong = -1;
  // Far enough back that an offer never made cannot count as recent: at ply 0 the distance is
  // already 10.
  int draw_offer_ply = -10;
};

struct LastMove {
  std::string san;
  std::string coordinates;
};

class XboardGame {
 public:
  explicit XboardGame(const MatchSettings& settings) : settings_(settings) {
    seats_[0].engine = settings.white;
    seats_[1].engine = settings.black;
    seats_[1].white = false;
    seats_[1].tag = 'B';
    for (Seat& seat : seats_) seat.clock_ms = settings.base_ms;
  }

  // Close runs even when the start failed, so an engine that did start is still told to quit. The
  // record is completed after it, because closing can still add log lines and faults.
  MatchRecord Play() {
    started_ = Clock::now();
    if (StartEngines()) PlayMoves();
    Close();
    record_.plies = referee_.PliesPlayed();
    record_.moves = referee_.MoveList();
    record_.seconds = std::chrono::duration<double>(Clock::now() - started_).count();
    return record_;
  }

 private:
  Seat& White() { return seats_[0]; }
  Seat& Black() { return seats_[1]; }
  Seat& OnMove() { return referee_.WhiteToMove() ? White() : Black(); }
  Seat& Opponent(const Seat& seat) { return seat.white ? Black() : White(); }
  bool Stopped() const { return over_ || !record_.fault.empty(); }

  // Both engines share one log in order of handling; a line looks like "    1234 W> go", with
  // milliseconds since the start, the seat's tag and the direction.
  void Log(const Seat& seat, const char* direction, const std::string& line) {
    char stamp[32];
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started_).count();
    std::snprintf(stamp, sizeof(stamp), "%8lld %c%s ", static_cast<long long>(ms), seat.tag, direction);
    record_.log.push_back(stamp + line);
  }

  // Keeps the first fault, since later ones are often its consequences. It leaves over_ alone, so
  // a record can hold both a result and a fault.
  void Fail(const Seat& seat, const std::string& what) {
    if (!record_.fault.empty()) return;
    record_.fault = seat.engine.name + " (" + (seat.white ? "White" : "Black") + "): " + what;
  }

  void End(const std::string& result, const std::string& reason) {
    if (over_) return;
    over_ = true;
    record_.result = result;
    record_.reason = reason;
  }

  void Send(Seat& seat, const std::string& line) {
    // An engine whose exit was seen gets no more input, so callers need not check for it.
    if (seat.gone) return;
    Log(seat, ">", line);
    seat.process->Send(line);
  }

  void SendMove(Seat& seat, const LastMove& move) {
    Send(seat, (seat.usermove ? "usermove " : "") + (seat.san ? move.san : move.coordinates));
  }

  void SendClocks(Seat& seat) {
    if (!seat.time) return;
    // The protocol counts in centiseconds: 2500 ms is sent as 250. A clock below zero is sent as
    // 0.
    Send(seat, "time " + std::to_string(std::max(0L, seat.clock_ms / 10)));
    Send(seat, "otim " + std::to_string(std::max(0L, Opponent(seat).clock_ms / 10)));
  }

  void HandleFeatures(Seat& seat, const std::string& line) {
    for (const auto& [name, value] : ReadFeatures(line)) {
      // "done" gets no "accepted" reply; done=0 leaves the handshake waiting. Other features are
      // accepted, including those this code makes no use of.
      if (name == "done") {
        if (value == "1") seat.features_done = true;
        continue;
      }
      if (name == "san") seat.san = value == "1";
      if (name == "usermove") seat.usermove = value == "1";
      if (name == "ping") seat.ping = value == "1";
      if (name == "time") seat.time = value != "0";
      Send(seat, "accepted " + name);
    }
  }

  // A claim ends the game only if the referee confirms it on the current position. A draw claimed
  // for insufficient material also passes under the engine's own, wider rule. For "1-0 {White
  // mates}" the result is "1-0" and the reason starts at the brace.
  void HandleClaim(Seat& seat, const std::string& line) {
    const std::string result = FirstWord(line);
    const bool engine_material_rule = result == "1/2-1/2" && line.find("{Insufficient material}") != std::string::npos &&
                                      referee_.EngineMaterialDraw();
    if (engine_material_rule) Log(seat, "!", "a material claim the strict rule would refuse, accepted");
    if (!engine_material_rule && !referee_.ClaimHolds(result, seat.white)) {
      Fail(seat, "claims \"" + line + "\", which does not hold after " + std::to_string(referee_.PliesPlayed()) +
                     " plies");
      return;
    }
    const std::size_t brace = line.find('{');
    End(result, brace == std::string::npos ? line : line.substr(brace));
  }

  void HandleDrawOffer(Seat& seat) {
    const int ply = referee_.PliesPlayed();
    // Offers at the same ply or one ply apart make an agreement: White's at ply 20 and Black's at
    // 21 end the game, Black's at 22 does not.
    if (ply - Opponent(seat).draw_offer_ply <= 1) End("1/2-1/2", "{Draw agreed}");
    seat.draw_offer_ply = ply;
  }

  // One line from an engine, at any time; what it says is judged on the current position.
  void Handle(Seat& seat, const std::string& line) {
    Log(seat, "<", line);
    // After a fault, lines are only logged: the game state may no longer fit what the engines say.
    if (!record_.fault.empty()) return;
    const std::string word = FirstWord(line);
    if (word == "feature") {
      HandleFeatures(seat, line);
    } else if (word == "pong") {
      seat.pong = std::atoi(line.c_str() + 5);
    } else if (StartsWith(line, "Illegal move")) {
      // Only moves the referee found legal are relayed, so a refusal means the engine's position
      // or rules disagree.
      Fail(seat, "refused a move: \"" + line + "\"");
    } else if ((StartsWith(line, "Error") || StartsWith(line, "ERROR")) && !result_sent_) {
      Fail(seat, "answered with an error: \"" + line + "\"");
    } else if (IsResultWord(word)) {
      HandleClaim(seat, line);
    } else if (word == "resign") {
      End(seat.white ? "0-1" : "1-0", seat.white ? "{White resigns}" : "{Black resigns}");
    } else if (line == "offer draw") {
      HandleDrawOffer(seat);
    } else if (word == "move" && !over_) {
      // A move counts only from the engine on move, while one is awaited, and once per prompt.
      if (!awaiting_move_ || &seat != &OnMove() || received_move_) {
        Fail(seat, "sent \"" + line + "\" out of turn");
      } else {
        move_text_ = line.substr(5);
        received_move_ = true;
      }
    }
  }

  // The exit of an engine before the end of the game, with its code.
  void NoteEarlyExit(Seat& seat) {
    // Set first, so that nothing more is sent to this seat and Close does not finish it a second
    // time.
    seat.gone = true;
    const int code = seat.process->Finish(2000);
    std::string line;
    while (seat.process->TakeLine(&line)) Handle(seat, line);
    // Comes after the remaining lines, so a fault found in them is the one reported. Codes above
    // 128 are read as 128 plus a signal: 139 is signal 11.
    Fail(seat, "ended during the game, exit code " + std::to_string(code) +
                   (code > 128 ? " (signal " + std::to_string(code - 128) + ")" : ""));
  }

  // Handles the lines of both engines until done(), the end of the game or the time limit;
  // false on a fault or at the limit.
  bool Pump(const std::function<bool()>& done, int limit_ms, const Seat& waited_for, const std::string& waiting) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(limit_ms);
    for (;;) {
      // Line by line: what follows a move is judged after the move is played.
      for (Seat& seat : seats_) {
        // done() is asked before each line is taken, so once it holds, the lines behind the
        // awaited one stay queued for the next Pump.
        std::string line;
        while (!Stopped() && !done() && seat.process->TakeLine(&line)) Handle(seat, line);
      }
      if (!record_.fault.empty()) return false;
      // Also true when the game ended while waiting, so callers must check over_ before relying on
      // the awaited event. Tested before the exit check, so an engine that answered and then ended
      // has its answer used first.
      if (done() || over_) return true;
      for (Seat& seat : seats_)
        if (!seat.gone && seat.process->AtEnd()) NoteEarlyExit(seat);
      if (!record_.fault.empty()) return false;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) {
        Fail(waited_for, "no " + waiting + " within " + std::to_string(limit_ms / 1000) + " s");
        return false;
      }
      // Waits in slices of at most 200 ms, then looks again for lines, exits and the deadline.
      EngineProcess::AwaitOutput({seats_[0].process.get(), seats_[1].process.get()},
                                 static_cast<int>(std::min<long long>(left, 200)));
    }
  }

  // Waits until the engine has dealt with everything sent so far.
  bool Synchronize(Seat& seat) {
    // Without the ping feature there is nothing to wait for, and the caller goes on at once.
    if (!seat.ping) return true;
    const int number = ++ping_number_;
    Send(seat, "ping " + std::to_string(number));
    return Pump([&seat, number] { return seat.pong == number; }, settings_.move_limit_ms, seat, "pong");
  }

  bool StartEngines() {
    for (Seat& seat : seats_) {
      // Both processes are started before either handshake is awaited: Pump reads from both seats
      // and needs both process pointers set.
      seat.process = std::make_unique<EngineProcess>(seat.engine.program, seat.directory.path().string(),
                                                     std::map<std::string, std::string>{}, seat.engine.arguments);
      if (!seat.process->Started()) {
        seat.gone = true;
        Fail(seat, "could not be started");
        return false;
      }
      Send(seat, "xboard");
      Send(seat, "protover 2");
    }
    for (Seat& seat : seats_)
      if (!Pump([&seat] { return seat.features_done; }, HANDSHAKE_LIMIT_MS, seat, "\"feature done=1\""))
        return false;
    for (Seat& seat : seats_) {
      Send(seat, "new");
      // Force mode keeps the engines from answering the opening moves, which are relayed to both.
      if (!settings_.opening.empty()) Send(seat, "force");
      Send(seat, "post");
      Send(seat, LevelCommand(settings_.base_ms, settings_.increment_ms));
      Send(seat, seat.engine.ponder ? "hard" : "easy");
    }
    for (const std::string& text : settings_.opening) {
      const MoveWord move = referee_.Parse(text);
      if (move == 0) {
        record_.fault = "the opening move " + text + " is not legal";
        return false;
      }
      // Both texts are made before Play, because SAN depends on the position the move is played
      // from.
      const LastMove sent = {referee_.San(move), GameReferee::Coordinates(move)};
      for (Seat& seat : seats_) SendMove(seat, sent);
      referee_.Play(move);
    }
    // After "new" alone an engine plays Black; in force mode it waits for "go".
    Black().needs_go = !settings_.opening.empty();
    // Opening moves and settings are dealt with here, before any clock runs; a refused opening
    // move shows up as a fault.
    for (Seat& seat : seats_)
      if (!Synchronize(seat)) return false;
    return true;
  }

  // Starts the engine on move: the opponent's last move, then its clocks and "go" the first
  // time, its clocks and the move afterwards.
  void PromptMover(Seat& mover) {
    if (mover.needs_go) {
      // Still in force mode, the engine has to receive the opponent's move before "go", or it
      // would search the wrong position. For the first mover last_move_ is empty, since opening
      // moves do not set it.
      if (last_move_) SendMove(mover, *last_move_);
      SendClocks(mover);
      Send(mover, "go");
      mover.needs_go = false;
    } else {
      SendClocks(mover);
      // last_move_ is set here: an engine without a pending "go" is either Black answering White's
      // first move or one that has moved before.
      SendMove(mover, *last_move_);
    }
  }

  // Subtracts the time used, then adds the increment: 5000 ms, a move of 1200 ms and 100 ms
  // increment leave 3900. Overstepping is noted once per engine and does not end the game.
  void ChargeClock(Seat& mover, Clock::time_point prompted) {
    mover.clock_ms -= std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - prompted).count();
    if (mover.clock_ms < 0 && !mover.flagged) {
      mover.flagged = true;
      record_.notes.push_back(mover.engine.name + "'s clock fell below zero at ply " +
                              std::to_string(referee_.PliesPlayed()) + " (not judged)");
    }
    mover.clock_ms += settings_.increment_ms;
  }

  // Checks the engine's move and plays it; false on a fault.
  bool TakeMove(Seat& mover) {
    const MoveWord move = referee_.Parse(move_text_);
    if (move == 0) {
      Fail(mover, "played the illegal move \"" + move_text_ + "\"");
      return false;
    }
    // Text that starts with the from and to squares, such as "e2e4", is in coordinates and carries
    // no check marks to verify; other text is taken as SAN and has its marks checked.
    if (!StartsWith(move_text_, GameReferee::Coordinates(move).substr(0, 4))) {
      const std::string fault = referee_.CheckMarkFault(move_text_, move);
      if (!fault.empty()) {
        Fail(mover, "\"" + move_text_ + "\": " + fault);
        return false;
      }
    }
    last_move_ = LastMove{referee_.San(move), GameReferee::Coordinates(move)};
    referee_.Play(move);
    return true;
  }

  void PlayMoves() {
    while (!Stopped()) {
      if (referee_.PliesPlayed() >= settings_.max_plies) {
        End("1/2-1/2", "{Adjudicated: move limit}");
        return;
      }
      // The reference stays with this engine after TakeMove has passed the turn to the other side.
      Seat& mover = OnMove();
      PromptMover(mover);
      const auto prompted = Clock::now();
      awaiting_move_ = true;
      received_move_ = false;
      const bool moved = Pump([this] { return received_move_; }, settings_.move_limit_ms, mover, "move");
      awaiting_move_ = false;
      if (!moved || over_) return;
      ChargeClock(mover, prompted);
      // Synchronizing after the move lets a claim sent along with it, such as a mate, be judged on
      // the new position and end the game before the referee's own verdict is asked for.
      if (!TakeMove(mover) || !Synchronize(mover) || over_) return;
      const GameEnd end = referee_.Judge();
      if (end != GameEnd::kNone)
        End(referee_.ResultOf(end), std::string("{") + GameReferee::ReasonOf(end) + "}");
    }
  }

  // Ends the game for both engines and collects what they still say, then their exit codes.
  void Close() {
    // Set before the result goes out, so an engine that answers "result" or "quit" with an error
    // is not faulted for it.
    result_sent_ = true;
    const std::string result = "result " + record_.result + " " + (over_ ? record_.reason : "{aborted}");
    for (Seat& seat : seats_) {
      if (!seat.process || seat.gone) continue;
      Send(seat, result);
      Send(seat, "quit");
    }
    for (Seat& seat : seats_) {
      if (!seat.process || seat.gone) continue;
      seat.gone = true;
      const int code = seat.process->Finish(QUIT_LIMIT_MS);
      std::string line;
      while (seat.process->TakeLine(&line)) Handle(seat, line);
      // -1 is treated as an engine that did not end in time. Either exit fault counts even after a
      // regular result, but not over an earlier fault.
      if (code == -1) Fail(seat, "did not end within " + std::to_string(QUIT_LIMIT_MS / 1000) + " s of \"quit\"");
      else if (code != 0) Fail(seat, "ended with exit code " + std::to_string(code) + " after \"quit\"");
    }
  }

  // A reference, not a copy: the settings must outlive the game object, as they do within
  // PlayXboardGame.
  const MatchSettings& settings_;
  Seat seats_[2];
  GameReferee referee_;
  MatchRecord record_;
  Clock::time_point started_;
  std::optional<LastMove> last_move_;
  std::string move_text_;
  bool awaiting_move_ = false;
  bool received_move_ = false;
  bool over_ = false;
  bool result_sent_ = false;
  int ping_number_ = 0;
};

}  // namespace

std::string MatchRecord::Summary() const {
  char seconds_text[32];
  std::snprintf(seconds_text, sizeof(seconds_text), "%.1f", seconds);
  std::string text = result + " " + reason + " after " + std::to_string(plies) + " plies in " + seconds_text + " s";
  for (const std::string& note : notes) text += "; " + note;
  return text;
}

std::string MatchRecord::Report(std::size_t log_lines) const {
  std::string text = (fault.empty() ? std::string("no fault") : "FAULT: " + fault) + "\n" + Summary() + "\n" +
                     "moves: " + moves + "\n";
  // Keeps the tail of the log: with 500 lines and a limit of 200 it starts at index 300; a shorter
  // log is printed whole.
  const std::size_t first = log.size() > log_lines ? log.size() - log_lines : 0;
  text += "protocol log, last " + std::to_string(log.size() - first) + " of " + std::to_string(log.size()) +
          " lines:\n";
  for (std::size_t i = first; i < log.size(); ++i) text += log[i] + "\n";
  return text;
}

MatchRecord PlayXboardGame(const MatchSettings& settings) { return XboardGame(settings).Play(); }

}  // namespace tolvex::match_tests
