#!/usr/bin/env bash
# Bounded fuzz runs of the turtle interpreter and of the tiling's two paths
# (KALEIDOSCOPE_FUZZ_SECONDS each, default 60).
set -euo pipefail
exec bash "$(dirname "$0")/../../scripts/fuzz.sh" "${KALEIDOSCOPE_FUZZ_SECONDS:-60}"
