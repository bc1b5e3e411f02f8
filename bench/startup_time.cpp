// Start-up and exit time of the engine: `startup_time <tolvex binary> [runs]` pipes "quit"
// into it in a scratch directory and prints `runs <N> mean <S> max <S>` in seconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: startup_time <tolvex binary> [runs]\n");
    return 2;
  }
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
  const auto scratch = std::filesystem::temp_directory_path() / "tolvex-startup-bench";
  std::filesystem::remove_all(scratch);
  std::filesystem::create_directories(scratch);
  const std::string command = "cd '" + scratch.string() + "' && echo quit | TOLVEX_LOG_PATH=. '" +
                              std::filesystem::absolute(argv[1]).string() + "' > /dev/null";
  double total = 0;
  double slowest = 0;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
      std::fprintf(stderr, "the engine failed\n");
      return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    total += seconds;
    slowest = std::max(slowest, seconds);
  }
  std::filesystem::remove_all(scratch);
  std::printf("runs %d mean %.4f max %.4f\n", runs, total / runs, slowest);
  return 0;
}
