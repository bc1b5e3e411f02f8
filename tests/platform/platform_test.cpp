// The platform layer: processor lists, NUMA queries, threads and the clock.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/clock.h"
#include "platform/numa.h"
#include "platform/threads.h"

namespace tolvex {
namespace {

// Tests the platform layer with fixed answers where they exist and with consistency checks where
// the result depends on the machine. Processor lists are parsed into a 64-bit mask and a highest
// number, which may lie beyond the mask. The NUMA and thread tests start from the processors the
// calling thread really has, and the clock test compares readings with earlier ones.
TEST(ParseProcessorList, KernelListsToMasks) {
  const struct {
    const char* text;
    std::uint64_t mask;
    int highest;
  } cases[] = {
      {"0\n", 0x1, 0},         {"0-3\n", 0xf, 3},           {"0,2,4-5\n", 0x35, 5}, {"", 0, -1},
      {"62-65\n", 0xc000000000000000ull, 65}, {"7-3", 0x80, 7}, {"x,-,9", 0x200, 9},
      {"0-99999999999", ~0ull, 1000000},
  };
  for (const auto& c : cases) {
    // Starts at -2 because -1 is a real answer, the one for an empty list.
    int highest = -2;
    EXPECT_EQ(ParseProcessorList(c.text, &highest), c.mask) << c.text;
    EXPECT_EQ(highest, c.highest) << c.text;
  }
}

TEST(NumaQueries, TheCallingThreadsProcessorBelongsToSomeNode) {
  const int highest = QueryHighestNumaNode();
  const int cpu = QueryCurrentProcessor();
  // A processor from 64 upwards has no bit in the mask, and the shift below would be undefined.
  if (highest < 0 || cpu < 0 || cpu >= 64) GTEST_SKIP() << "the system tells no layout";
  std::uint64_t all = 0;
  for (int node = 0; node <= highest; ++node) {
    std::uint64_t mask = 0;
    if (QueryNodeProcessorMask(node, &mask)) all |= mask;
  }
  EXPECT_NE(all & (std::uint64_t{1} << cpu), 0u);
}

// Global because a lambda that captures nothing can still reach it.
std::atomic<int> thread_argument{0};

TEST(LaunchThread, RunsPinnedAndUnpinned) {
  const std::uint64_t binding = ReadCurrentThreadBinding();
  ASSERT_NE(binding, 0u);
  // No pinning, the lowest processor of the current binding (0b1100 gives 0b0100), and all
  // processors.
  const std::uint64_t masks[] = {0, binding & (~binding + 1), ~std::uint64_t{0}};
  for (std::uint64_t mask : masks) {
    // Cleared so that the 42 of an earlier round cannot pass for this one.
    thread_argument = 0;
    ThreadHandle handle = 0;
    ASSERT_TRUE(LaunchThread([](int argument) { thread_argument = argument; }, 42, mask, &handle));
    JoinThread(handle);
    EXPECT_EQ(thread_argument.load(), 42);
  }
  EXPECT_TRUE(BindCurrentThread(binding));
  EXPECT_EQ(ReadCurrentThreadBinding(), binding);
}

TEST(Clock, TicksAdvanceAndTheDateIsACalendarDate) {
  // Unsigned differences from this value stay right even when the counter wraps.
  const std::uint32_t first = ReadTickMilliseconds();
  volatile std::uint64_t spin = 0;
  const std::uint64_t used_before = ReadProcessMilliseconds();
  while (ReadTickMilliseconds() - first < 20) spin = spin + 1;
  EXPECT_GE(ReadTickMilliseconds() - first, 20u);
  EXPECT_GE(ReadProcessMilliseconds(), used_before);
  EXPECT_EQ(ReadCentiseconds() / 10, ReadTickMilliseconds() / 100);
  const CalendarDate today = ReadLocalDate();
  EXPECT_GE(today.year, 2020);
  EXPECT_GE(today.month, 1);
  EXPECT_LE(today.month, 12);
  EXPECT_GE(today.day, 1);
  EXPECT_LE(today.day, 31);
}

}  // namespace
}  // namespace tolvex
