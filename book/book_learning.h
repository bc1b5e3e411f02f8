// Book learning from the searches after the book, and result learning, into "book.bin".
#pragma once

#include <cstdint>

namespace tolvex {

constexpr int LEARN_POSITIONS = 64;
constexpr int LEARN_SEARCHES = 10;

enum LearnKind { LEARN_AFTER_SEARCH = 0, LEARN_AT_GAME_END = 1, LEARN_FROM_RESULT = 2 };

// Result learning's values, white's point of view.
constexpr int LEARN_RESULT_WIN = 300;

// The book moves the program played in this game, and its searches after the book.
extern std::uint64_t learn_keys[LEARN_POSITIONS];
extern std::int32_t learn_cluster_offsets[LEARN_POSITIONS];
extern std::int32_t learn_alternatives[LEARN_POSITIONS];
extern std::int32_t learn_position_count;
extern std::int32_t learn_search_values[LEARN_SEARCHES + 1];
extern std::int32_t learn_search_depths[LEARN_SEARCHES + 1];

// Empties the record for a new game: nothing of an earlier game is learned again.
void ClearLearningRecord();
// Notes the book move just played (the last choice's key, cluster and alternatives).
void RecordBookMoveForLearning();

void LearnBook(int value, int depth, int as_is, int kind);
int ComputeLearnValue(int score, int depth, int rating_difference, int losing);

// Sets every learned value of "book.bin" to zero ("learn clear").
void ClearLearnedValues();

}  // namespace tolvex
