#!/usr/bin/env bash
# The capture flow of the real program on private desktops of 1920x1080 and 3840x2160:
# from the region shortcut to the overlay's first frame, and from the whole-screen shortcut
# to the PNG in the library and on the clipboard, read from the program's own trace; next to
# `scrot -o` and `maim -u` writing the whole screen to a file.
#   bench_capture_flow.sh <zivozodu binary> [runs, default 20]
# The desktop picture comes from bench/desktop_window of the same build tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=$(realpath "$1")
desktop=$(dirname "$program")/../../bench/desktop_window
runs=${2:-20}
for size in 1920x1080 3840x2160; do
  "$root/tests/x11/harness" --size "$size" -- "$root/bench/capture_flow_runs.sh" "$program" "$desktop" "$runs"
done
