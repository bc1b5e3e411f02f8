// The command handlers the interpreter's keyword table dispatches to. Each reads
// command_words / command_word_count as the interpreter left them and returns a result code.
#pragma once

#include "common/smp_block.h"

namespace tolvex {

// Game and position commands.
int HandleNew(SmpBlock* root);
int HandleWhite(SmpBlock* root);
int HandleBlack(SmpBlock* root);
int HandleGo(SmpBlock* root);
int HandlePlayOther(SmpBlock* root);
int HandleForce(SmpBlock* root);
int HandleReset(SmpBlock* root);
int HandleUndo(SmpBlock* root);
int HandleRemove(SmpBlock* root);
int HandleSetBoard(SmpBlock* root);
int HandleFenLine(SmpBlock* root);
int HandleEdit(SmpBlock* root);
int HandleFlip(SmpBlock* root);
int HandleFlop(SmpBlock* root);
int HandleWild(SmpBlock* root);
int HandleSavePosition(SmpBlock* root);
int HandleSearch(SmpBlock* root);
int HandleHistory(SmpBlock* root);
int HandleMoveNumber(SmpBlock* root);
int HandleEnd(SmpBlock* root);
int HandleExit(SmpBlock* root);

// Clock and time-control commands.
int HandleTime(SmpBlock* root);
int HandleOtime(SmpBlock* root);
int HandleLevel(SmpBlock* root);
int HandleClock(SmpBlock* root);
int HandleSettc(SmpBlock* root);
int HandleTimeleft(SmpBlock* root);
int HandleSearchTime(SmpBlock* root);
int HandleSearchDepth(SmpBlock* root);
int HandleDepth(SmpBlock* root);
int HandleSearchNodes(SmpBlock* root);
int HandleSurplus(SmpBlock* root);
int HandleOperator(SmpBlock* root);
int HandleUsage(SmpBlock* root);
int HandleTimebook(SmpBlock* root);
int HandleMode(SmpBlock* root);
int HandleFlag(SmpBlock* root);
int HandleTimeTest(SmpBlock* root);

// Search, memory and thread settings.
int HandleHash(SmpBlock* root);
int HandlePawnHash(SmpBlock* root);
int HandleAdaptive(SmpBlock* root);
int HandleThreads(SmpBlock* root);
int HandleSmpMin(SmpBlock* root);
int HandleSmpGroup(SmpBlock* root);
int HandleSmpRoot(SmpBlock* root);
int HandleExtensions(SmpBlock* root);
int HandleReduce(SmpBlock* root);
int HandleSelective(SmpBlock* root);
int HandleSwindle(SmpBlock* root);
int HandlePonder(SmpBlock* root);
int HandleHard(SmpBlock* root);
int HandleEasy(SmpBlock* root);
int HandleNoise(SmpBlock* root);
int HandleTrace(SmpBlock* root);

// Tablebase commands.
int HandleEgtb(SmpBlock* root);
int HandleCache(SmpBlock* root);

// Tools.
int HandlePerft(SmpBlock* root);
int HandlePerf(SmpBlock* root);
// What "perf" prints, with the number of rounds of each measurement given.
void MeasureMoveSpeed(SmpBlock* root, int rounds);
int HandleBench(SmpBlock* root);
int HandleAnnotate(SmpBlock* root);
int HandleAnnotateHtml(SmpBlock* root);
int HandleAnnotateLatex(SmpBlock* root);

// xboard and chess-server protocol commands.
int HandleXboard(SmpBlock* root);
int HandleProtover(SmpBlock* root);
int HandleAccepted(SmpBlock* root);
int HandleRejected(SmpBlock* root);
int HandlePing(SmpBlock* root);
int HandleStatusRequest(SmpBlock* root);
int HandleMoveNowRequest(SmpBlock* root);
int HandleIgnoredWord(SmpBlock* root);
int HandleVariant(SmpBlock* root);
int HandleBookMoves(SmpBlock* root);
// The book commands.
int HandleBook(SmpBlock* root);
int HandleBookWeights(SmpBlock* root);
int HandleLearn(SmpBlock* root);
int HandleHint(SmpBlock* root);
int HandleIcs(SmpBlock* root);
int HandlePost(SmpBlock* root);
int HandleNoPost(SmpBlock* root);
int HandleDraw(SmpBlock* root);
int HandleResult(SmpBlock* root);
int HandleResign(SmpBlock* root);
int HandleDrawScore(SmpBlock* root);
int HandleKibitz(SmpBlock* root);
int HandleWhisper(SmpBlock* root);
int HandleChannel(SmpBlock* root);

// Opponent lists, names and ratings.
int HandleList(SmpBlock* root);
int HandleName(SmpBlock* root);
int HandleComputer(SmpBlock* root);
int HandleRating(SmpBlock* root);

// Analyze mode.
int HandleAnalyze(SmpBlock* root);

// Display and information commands.
int HandleDisplay(SmpBlock* root);
int HandleShow(SmpBlock* root);
int HandleOutput(SmpBlock* root);
int HandleAnsi(SmpBlock* root);
int HandleAlarm(SmpBlock* root);
int HandleBatch(SmpBlock* root);
int HandleSpeech(SmpBlock* root);
int HandleIgnored(SmpBlock* root);  // "echo", "title", "eot"
int HandleInfo(SmpBlock* root);
int HandleScore(SmpBlock* root);
// The three book weight lines of "info" (also "bookw" without a sub-word).
void ShowBookWeights();

// Evaluation terms, personalities and command files.
int HandleEvaluation(SmpBlock* root);
int HandlePersonality(SmpBlock* root);
int HandleInput(SmpBlock* root);

// Tablebase commands.
int HandleEgtb(SmpBlock* root);
int HandleCache(SmpBlock* root);

// Game records, the log and help files, and the directories.
int HandleSaveGame(SmpBlock* root);
int HandleTags(SmpBlock* root);
int HandlePgnTag(SmpBlock* root);
int HandleRead(SmpBlock* root);  // "read" and "reada"
int HandleLoad(SmpBlock* root);
int HandleLog(SmpBlock* root);
int HandleHelp(SmpBlock* root);
int HandleDirectory(SmpBlock* root);  // "bookpath", "perspath", "logpath", "tbpath"
// Whether a keyword, as MatchCommandKeyword names it, is one of the directory commands.
bool IsDirectoryKeyword(const char* keyword);

// Tools.
int HandlePerft(SmpBlock* root);
int HandleTest(SmpBlock* root);
int HandleEvtest(SmpBlock* root);

}  // namespace tolvex
