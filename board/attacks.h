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

// The squares of the side's men whose moves may leave its king attacked, read before any
// move is made: every man when in check (or without a king), else the king, the men pinned to
// it and the pawns that can take en passant (two men leave one line). A move of any other man
// cannot expose the king, so it needs no attack test.
Bitboard MenThatMayExposeKing(const SmpBlock* block, int ply, int white);

}  // namespace tolvex
