// Copying the footprint's drawn pixels onto the screen, row by row, leaving
// the screen as it is wherever the canvas is unwritten: the step that places
// every tile, so it has two forms, 16 bytes at a time on any processor and 64
// bytes at a time under a mask where the processor has AVX-512 BW.
//
//   const DrawnRows rows{canvas, row_first, row_last, top, bottom};
//   CopyDrawnRows(rows, screen.attributes().data(), shift_x, shift_y, RowCopy::kFastest);
//
// Both forms store the same bytes. Only CopyDrawnRows chooses between them,
// and it runs the 64-byte form only where the processor says it has those
// instructions.
#pragma once

#include <cstdint>

namespace kaleidoscope::footprint {

// The 16-byte copy's block: a row's blocks may reach up to kCopyBlock_px - 1
// pixels past its first or last drawn pixel, which must be unwritten on the
// canvas.
inline constexpr int kCopyBlock_px = 16;

enum class RowCopy : uint8_t {
  kFastest,   // the 64-byte form where the processor has it, else the 16-byte form
  kPortable,  // the 16-byte form, whatever the processor has: for tests and benchmarks
};

// Canvas rows top to bottom, each drawn from column first[row] to last[row]
// (none where first > last); every byte outside those is unwritten
// (kUnwritten, whose top bit is set). The rows and columns to copy lie on the
// screen once shifted, except for columns, which the copy clips itself.
struct DrawnRows {
  const uint8_t* canvas;  // 640 x 480 bytes
  const int16_t* first;
  const int16_t* last;
  int top;
  int bottom;
};

// Stores each drawn byte of `rows` at the screen pixel `shift_x`, `shift_y`
// away, within the screen's columns; leaves every other screen byte alone.
void CopyDrawnRows(const DrawnRows& rows, uint8_t* screen, int shift_x, int shift_y, RowCopy copy);

// True where the processor has the 64-byte form's instructions.
bool HasMaskedRowCopy();

}  // namespace kaleidoscope::footprint
