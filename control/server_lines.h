// Lines meant for the chess server rather than for the graphical program.
#pragma once

namespace tolvex {

// "*" in ICS mode, where every line meant for the server carries it, else empty.
const char* ServerLinePrefix();
// The greeting kibitz sent on entering xboard mode and when the opponent is named.
void SendServerGreeting();

}  // namespace tolvex
