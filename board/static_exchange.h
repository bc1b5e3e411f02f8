// Static exchange evaluation of a capture.
#pragma once

#include "common/smp_block.h"

namespace tolvex {

// piece_value_by_code, indexed by the signed code -7..7 through piece_value_by_code[code + 7].
extern const int piece_value_by_code_table[15];
inline int PieceValueByCode(int code) { return piece_value_by_code_table[code + 7]; }

int ComputeStaticExchange(const SmpBlock* block, int to, int from, int wtm);

}  // namespace tolvex
