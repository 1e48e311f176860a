#!/usr/bin/env bash
# A bounded fuzz run of the turtle interpreter (KALEIDOSCOPE_FUZZ_SECONDS, default 60).
set -euo pipefail
exec bash "$(dirname "$0")/../../scripts/fuzz.sh" "${KALEIDOSCOPE_FUZZ_SECONDS:-60}"
