// The program's entry: start-up and the game loop.
#pragma once

namespace tolvex {

int Main(int argc, char** argv);

}  // namespace tolvex
