// Attack, pin and legality tests.
#pragma once

#include "common/smp_block.h"

namespace tolvex {

// A man of colour by_white attacks square in position.
int SquareAttackedBy(const BoardState& position, int square, int by_white);
int TestSquareUnderAttack(const SmpBlock* block, int square, int by_white);
int TestPinAgainstKing(const SmpBlock* block, int square, int white);
int TestMovePseudoLegal(const SmpBlock* block, int wtm, MoveWord move, int ply);
int ConfirmMoveLegal(SmpBlock* block, int wtm, int ply, MoveWord move);

// The side wtm is in check.
int SideInCheck(const SmpBlock* block, int wtm);

}  // namespace tolvex
