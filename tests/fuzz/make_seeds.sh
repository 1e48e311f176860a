#!/usr/bin/env bash
# Writes the turtle fuzzer's seed corpus (tests/fuzz/corpus/turtle/): the program's
# own string forms on pens the program uses, plus pens at the screen's edges
# and the 16-bit limits. Header layout: see turtle_fuzz.cpp.
set -euo pipefail
out="${1:-$(dirname "$0")/corpus/turtle}"
mkdir -p "$out"

le16() { printf "\\\\x%02x\\\\x%02x" $(($1 & 255)) $((($1 >> 8) & 255)); }

# seed NAME FLAGS X Y FX FY ANGLE(0-360, 361 none) COLOUR BODY; a generated
# move's BODY (FLAGS bit 0) is given as printf escapes.
seed() {
  local name="$1" flags="$2" x="$3" y="$4" fx="$5" fy="$6" angle="$7" colour="$8" body="$9"
  {
    printf "$(printf '\\x%02x' "$flags")$(le16 "$x")$(le16 "$y")"
    printf "$(printf '\\x%02x\\x%02x' "$fx" "$fy")$(le16 "$angle")$(printf '\\x%02x' "$colour")"
    if (("$flags" & 1)); then printf "$body"; else printf '%s' "$body"; fi
  } >"$out/$name"
}

# The seed picture's ribbons and turns.
seed ta217 0 46 40 128 128 361 15 "TA 217"
seed ribbon_down 0 46 40 128 128 217 4 "nd 17 f"
seed ribbon_up 0 46 40 128 128 95 4 "nd-5 f"
seed ta0 0 46 40 128 128 300 4 "TA0"
# Tiling rows, plain and mirrored, and the turn after a half-wedge.
seed row 0 320 240 128 128 0 0 "bl1 c3 r2 c5 r1  bd blbl1"
seed row_mirrored 0 320 240 128 128 60 0 "br22 c3 l20 c5 l3  bd brbr22"
seed half_wedge_turn 0 320 240 128 128 120 0 "bu81 TA-60"
seed half_wedge_turn_300 0 600 470 37 201 240 0 "bu81 TA300"
# Several calls on one pen: the turn angle and fractions carry over.
seed calls 0 100 100 128 128 361 0 $'TA60\nc7 r10\nc9 bl3 d4\nTA 360\nr1 2'
# Failures and the other number forms.
seed failures 0 10 10 128 128 0 5 $'c\nTB\nt\nTA361\nb5\nr+++7 -3\nc 300 r32767'
seed limits 0 32767 -32768 255 0 359 15 $'r32767 u32767 F-32768\nbl99999'
seed text_mode 2 0 0 0 0 0 0 "c3 r2"
# Generated single moves: "r" from the top-left corner, "F" far off the screen.
seed move_r 1 0 0 128 128 60 3 '\x03\x0a\x00'
seed move_f_far 1 -30000 30000 0 255 45 9 '\x2c\x30\x75'
seed move_after_prefixes 1 639 479 128 128 361 12 '\x43\xfb\xff'
