#!/usr/bin/env bash
# Exporting is not the slow part: a GIF of 10 wallpapers and a Y4M video of one
# wallpaper at 640 x 480 each take less than 10 times the headless run without
# the export. The runs are timed side by side, round after round, and each
# compared by its median; the table goes to docs/performance.md.
#
#   tests/scripts/export_speed.sh [ROUNDS]   # default 9
#
# The video is 242 MB (263 frames of 921,606 bytes); where it goes decides
# much of its cost, so it is timed into a pipe read by dd (as a video tool
# reads it), into /dev/null (the program's own work alone) and into a new file
# in a temporary folder (the file system's work too). The limit holds for the
# program's own work (the GIF, the video into /dev/null). Into the pipe the
# reader's copy of the 242 MB out of it costs more than the wallpaper itself
# (about 20 ms here, against 2.3 ms for the run without the export), so there
# the bound is 15 times, which still catches the frames being copied into the
# pipe again instead of going by reference (that took 230 ms). The file is
# shown for what it costs on this machine.
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
build_kaleidoscope release kaleidoscope >/dev/null || exit 1
rounds="${1:-9}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
exe="$KALEIDOSCOPE_EXE"
run=("$exe" --headless --time 12:00:01)

names=(plain-10 gif-10 plain-1 y4m-1-pipe y4m-1-null y4m-1-file)
measure() {  # measure NAME: runs it once; prints milliseconds
  local start="$EPOCHREALTIME"
  case "$1" in
    plain-10) "${run[@]}" --cycles 10 ;;
    gif-10) "${run[@]}" --cycles 10 --gif "$dir/ten.gif" ;;
    plain-1) "${run[@]}" ;;
    y4m-1-pipe) "${run[@]}" --y4m - | dd of=/dev/null bs=1M status=none ;;
    y4m-1-null) "${run[@]}" --y4m /dev/null ;;
    y4m-1-file) rm -f "$dir/one.y4m" && "${run[@]}" --y4m "$dir/one.y4m" ;;
  esac || exit 1
  local end="$EPOCHREALTIME"
  awk -v s="${start/,/.}" -v e="${end/,/.}" 'BEGIN { printf "%.2f\n", (e - s) * 1000 }'
}
declare -A times
for ((round = 0; round < rounds; round++)); do
  for name in "${names[@]}"; do times[$name]+="$(measure "$name") "; done
done
median() { tr ' ' '\n' <<<"${times[$1]}" | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
declare -A medians
for name in "${names[@]}"; do medians[$name]="$(median "$name")"; done
ratio() { awk -v a="${medians[$1]}" -v b="${medians[$2]}" 'BEGIN { printf "%.1f", a / b }'; }

echo "| run (headless, --time 12:00:01) | median of $rounds | against the run without the export |"
echo "|---|---|---|"
echo "| --cycles 10 | ${medians[plain-10]} ms | |"
echo "| --cycles 10 --gif FILE | ${medians[gif-10]} ms | $(ratio gif-10 plain-10) x |"
echo "| --cycles 1 | ${medians[plain-1]} ms | |"
echo "| --cycles 1 --y4m - \| dd of=/dev/null | ${medians[y4m-1-pipe]} ms | $(ratio y4m-1-pipe plain-1) x |"
echo "| --cycles 1 --y4m /dev/null | ${medians[y4m-1-null]} ms | $(ratio y4m-1-null plain-1) x |"
echo "| --cycles 1 --y4m FILE (new, $(df -T "$dir" | awk 'NR == 2 { print $2 }')) | ${medians[y4m-1-file]} ms | $(ratio y4m-1-file plain-1) x |"

failures=0
for bound in "gif-10 plain-10 10" "y4m-1-null plain-1 10" "y4m-1-pipe plain-1 15"; do
  read -r export plain limit <<<"$bound"
  if awk -v r="$(ratio "$export" "$plain")" -v limit="$limit" 'BEGIN { exit !(r >= limit) }'; then
    echo "FAIL: $export takes $(ratio "$export" "$plain") times $plain (the bound is $limit)"
    failures=$((failures + 1))
  fi
done
exit "$failures"
