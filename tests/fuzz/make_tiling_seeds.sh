#!/usr/bin/env bash
# Writes the tiling fuzzer's seed corpus (tests/fuzz/corpus/tiling/): wedges
# of one-pixel runs, of one colour per row and of wide runs, the arrival under
# another turn angle, and rows replaced by texts that fail or reach far.
# Layout: see tiling_fuzz.cpp.
set -euo pipefail
out="${1:-$(dirname "$0")/corpus/tiling}"
mkdir -p "$out"

# wedge COLOUR_EXPRESSION: the 3,725 wedge bytes, i counting them from 0.
wedge() {
  local i
  for ((i = 0; i < 3725; ++i)); do printf "\\x$(printf %02x $(($1 & 15)))"; done
}

# seed NAME FLAGS ANGLE COLOUR_EXPRESSION [TEXTS]
seed() {
  { printf "\\x$(printf %02x "$2")\\x$(printf %02x $(($3 & 255)))\\x$(printf %02x $(($3 >> 8)))"
    wedge "$4"
    [ -z "${5:-}" ] || printf '%s' "$5"
  } >"$out/$1"
}

seed one_pixel_runs 0 0 'i % 2 + 1'
seed one_colour_rows 0 0 '(i / 91) % 15 + 1'
seed wide_runs 0 0 '(i / 37) % 16'
seed arrives_at_90 1 90 'i * 7 % 16'
seed arrives_unturned 1 361 'i % 3'
seed rows_that_fail 2 0 'i % 5' $'c3 r2 c5 r1 \nTB\nc3 r2\nc 300 r5'
seed rows_far_away 2 0 'i % 5' $'c3 r300 \nbr20000 c4 r2 bl20000\nc2 nr99 u9\nc7 r1 TA45 r9 '
