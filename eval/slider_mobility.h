// The mobility of bishops and rooks, weighted by the squares they reach.
#pragma once

#include "common/smp_block.h"

namespace tolvex {

// White minus black; also the value the mobility test prints for each position.
int RateSliderMobility(SmpBlock* block);

}  // namespace tolvex
