// The command interpreter: one line in command_line, one of five results out.
#pragma once

#include "common/smp_block.h"

namespace tolvex {

constexpr int CMD_NOT_COMMAND = 0;
constexpr int CMD_DONE = 1;
constexpr int CMD_REFUSED = 2;
constexpr int CMD_STOP_SEARCH = 3;
constexpr int CMD_START_SEARCH = -1;

int InterpretCommand(SmpBlock* root);
int TallySlashCharacters(const char* text);
int TestKeywordAbbreviation(const char* keyword, const char* typed);

}  // namespace tolvex
