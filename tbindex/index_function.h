// The type of every tablebase index function.
#pragma once

#include <cstdint>

namespace tolvex {

// (first list, second list, en-passant square or 127, flip) -> index of the position in the
// table side. Each list is a side's sixteen squares (three slots per men type, king last); the
// first list holds the first-named side's men, flip is 1 when they are Black's.
using TablebaseIndexFunction = std::uint64_t (*)(const std::int32_t* first, const std::int32_t* second,
                                                 int enpassant, int flip);

}  // namespace tolvex
