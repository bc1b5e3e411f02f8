// Attack, pin and legality tests.
#pragma once

#include "common/smp_block.h"

namespace tolvex {

// A man of colour by_white attacks square in position.
int SquareAttackedBy(const BoardState& position, int square, int by_white);
int TestSquareUnderAttack(int square, const SmpBlock* block, int by_white);
int TestPinAgainstKing(int square, const SmpBlock* block, int white);
int TestMovePseudoLegal(int wtm, MoveWord move, const SmpBlock* block, int ply);
int ConfirmMoveLegal(SmpBlock* block, int wtm, int ply, MoveWord move);

// The side wtm is in check.
int SideInCheck(const SmpBlock* block, int wtm);

}  // namespace tolvex
