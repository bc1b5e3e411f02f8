// Test suites (EPD with "bm"/"am", or the title/solution format) and the mobility test.
#pragma once

namespace tolvex {

// Searches every position of the file as the engine's own move, judges the first move of
// the line found against the solutions and prints a summary. A file whose first line holds
// no "title" is read as EPD.
void RunPositionTestFile(const char* file_name);
void RunEpdSuite(const char* file_name);

// Sets up each EPD position of the file and prints its slider mobility term.
void RunMobilityTest(const char* file_name);

}  // namespace tolvex
