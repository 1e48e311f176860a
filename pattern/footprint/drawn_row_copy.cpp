#include "pattern/footprint/drawn_row_copy.h"

#include <algorithm>
#include <cstring>

// The 64-byte masked copy wants its vectors' stack slots aligned to 64 bytes.
// The Windows ABI aligns the stack to 16 only and GCC does not realign it
// there (a spilled vector would fault), so Windows takes the 16-byte blocks.
#if defined(__x86_64__) && !defined(_WIN32)
#define KALEIDOSCOPE_MASKED_COPY 1
#include <cpuid.h>
#include <immintrin.h>
#endif

#include "pattern/footprint/canvas_geometry.h"

namespace kaleidoscope::footprint {

namespace {

// Sixteen pixels at a time, with the compilers' vector types, which become
// SSE2 on x86-64 and the 128-bit vectors of WebAssembly in the browser build.
using Pixels = int8_t __attribute__((vector_size(16)));
constexpr int kVectorPixels = sizeof(Pixels);
static_assert(kVectorPixels == kCopyBlock_px);

// The sixteen bytes at `at`.
Pixels LoadPixels(const uint8_t* at) {
  Pixels loaded;
  std::memcpy(&loaded, at, kVectorPixels);
  return loaded;
}

// Stores at `target` the sixteen bytes of `source` where they are drawn and
// of `old` elsewhere. Copying a byte twice gives what copying it once does,
// so blocks may overlap.
void CopyDrawnBlock(uint8_t* target, const uint8_t* source, Pixels old) {
  const Pixels drawn = LoadPixels(source);
  // The mask of unwritten bytes by equality, one instruction everywhere:
  // WebAssembly has no byte shift of its own, and the browser makes the
  // shift of each byte's top bit into a mask five instructions.
  const Pixels keep = drawn == static_cast<int8_t>(kUnwritten);
  const Pixels result = (old & keep) | (drawn & ~keep);
  std::memcpy(target, &result, kVectorPixels);
}

// Sixteen bytes at a time, each block read, merged and written back.
void CopyDrawnRowsPortable(const DrawnRows& rows, uint8_t* screen, int shift_x, int shift_y) {
  // Where a row's screen pixels and canvas pixels both lie, in screen
  // columns. Beyond a row's first and last drawn pixel the canvas is
  // unwritten, so a block may reach past them within this span.
  const int span_left = std::max(0, shift_x);
  const int span_right = std::min(kRightmost, kRightmost + shift_x);
  const bool blocks_fit = span_right - span_left + 1 >= kVectorPixels;
  for (int row = rows.top; row <= rows.bottom; ++row) {
    const int left = std::max(rows.first[row] + shift_x, 0);
    const int right = std::min(rows.last[row] + shift_x, kRightmost);
    if (left > right) continue;
    uint8_t* const target = screen + Offset(0, row + shift_y);
    const uint8_t* const source = rows.canvas + Offset(0, row);
    if (!blocks_fit) {
      for (int x = left; x <= right; ++x) {
        if (source[x - shift_x] != kUnwritten) target[x] = source[x - shift_x];
      }
      continue;
    }
    // Whole blocks from the left, and the last one ending at the right,
    // overlapping the one before; a short row's one block starts early enough
    // to end within the span.
    const int last_block = std::max(right - kVectorPixels + 1, span_left);
    int x = std::min(left, last_block);
    // The last block's pixels as they were before the row, read before the
    // stores it overlaps, so that the read waits for none of them: where it
    // overlaps, it stores what the block before stored.
    const Pixels last_old = LoadPixels(target + last_block);
    for (; x < last_block; x += kVectorPixels) {
      CopyDrawnBlock(target + x, source + x - shift_x, LoadPixels(target + x));
    }
    CopyDrawnBlock(target + last_block, source + last_block - shift_x, last_old);
  }
}

#ifdef KALEIDOSCOPE_MASKED_COPY
// 64 bytes at a time under a mask of the drawn ones: the store leaves the
// others as they are, so the screen is never read, and the mask of a row's
// last bytes stops loads and stores alike at the row's end. Compiled for
// AVX-512 BW alone, and called only where the processor has it.
[[gnu::target("avx512bw")]] void CopyDrawnRowsMasked(const DrawnRows& rows, uint8_t* screen,
                                                     int shift_x, int shift_y) {
  for (int row = rows.top; row <= rows.bottom; ++row) {
    const int left = std::max(rows.first[row] + shift_x, 0);
    const int count = std::min(rows.last[row] + shift_x, kRightmost) - left + 1;
    uint8_t* const target = screen + Offset(left, row + shift_y);
    const uint8_t* const source = rows.canvas + Offset(left - shift_x, row);
    for (int x = 0; x < count; x += 64) {
      const int rest = count - x;
      const __mmask64 within = rest >= 64 ? ~__mmask64{0} : (__mmask64{1} << rest) - 1;
      const __m512i drawn = _mm512_maskz_loadu_epi8(within, source + x);
      // Unwritten bytes have their top bit set.
      _mm512_mask_storeu_epi8(target + x, within & ~_mm512_movepi8_mask(drawn), drawn);
    }
  }
}
#endif

}  // namespace

#ifdef KALEIDOSCOPE_MASKED_COPY
namespace {

// AVX-512 BW, asked of the processor itself when the copy is first chosen:
// __builtin_cpu_supports would link in the compiler's table of every
// feature, filled by a constructor at every start whether a tile is ever
// placed or not, and under a hypervisor each of its many questions costs a
// trip out of the machine. The processor has the instructions (leaf 7, EBX
// bit 30) and the system saves the registers they use, the 512-bit state
// and the mask registers (XCR0 bits 1, 2 and 5 to 7), which XGETBV gives
// where OSXSAVE (leaf 1, ECX bit 27) says it may be asked.
bool AskAvx512Bw() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 || (ecx & bit_OSXSAVE) == 0) return false;
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0 || (ebx & bit_AVX512BW) == 0) {
    return false;
  }
  unsigned xcr0_low = 0, xcr0_high = 0;
  __asm__("xgetbv" : "=a"(xcr0_low), "=d"(xcr0_high) : "c"(0));
  constexpr unsigned kSavedState = 0xE6;
  return (xcr0_low & kSavedState) == kSavedState;
}

}  // namespace
#endif

bool HasMaskedRowCopy() {
#ifdef KALEIDOSCOPE_MASKED_COPY
  static const bool has = AskAvx512Bw();
  return has;
#else
  return false;
#endif
}

void CopyDrawnRows(const DrawnRows& rows, uint8_t* screen, int shift_x, int shift_y,
                   [[maybe_unused]] RowCopy copy) {
#ifdef KALEIDOSCOPE_MASKED_COPY
  if (copy == RowCopy::kFastest && HasMaskedRowCopy()) {
    return CopyDrawnRowsMasked(rows, screen, shift_x, shift_y);
  }
#endif
  CopyDrawnRowsPortable(rows, screen, shift_x, shift_y);
}

}  // namespace kaleidoscope::footprint
