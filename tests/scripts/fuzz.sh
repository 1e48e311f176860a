#!/usr/bin/env bash
# A bounded fuzz run of every fuzz target: KALEIDOSCOPE_FUZZ_SECONDS each
# (default 20), turtle, the tiling's two paths, command line, time parsers,
# key text and the terminal's key sequences, about two minutes in all.
set -euo pipefail
exec bash "$(dirname "$0")/../../scripts/fuzz.sh" all "${KALEIDOSCOPE_FUZZ_SECONDS:-20}"
