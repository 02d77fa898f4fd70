#!/usr/bin/env bash
# One screen size of bench_capture_flow.sh, run inside tests/x11/harness.
#   capture_flow_runs.sh <zivozodu> <desktop_window> <runs>
program=$1
desktop=$2
runs=$3
source "$(dirname "$0")/../tests/e2e/lib.sh"
source "$(dirname "$0")/lib.sh"

"$desktop" >"$home/desktop.out" &
helpers+=($!)
wait_for ready "$home/desktop.out" 30
start_program
out=$home/figures
mkdir -p "$out"

# Region shortcut -> first frame; Escape closes the overlay before the next run.
close_overlay() {
  local escapes
  escapes=$(count handleEscape "$log")
  xdotool key Escape
  wait_count handleEscape "$log" $((escapes + 1)) 10
  sleep 0.4
}
open_overlay # the first one, also waiting for the shortcuts to be registered
first=$(($(stamp "present: primeiro quadro") - $(stamp "hotkey id=1 pressionado")))
close_overlay
for _ in $(seq "$runs"); do
  frames=$(count "present: primeiro quadro" "$log")
  sent=$(now_millis)
  xdotool key alt+super+p
  wait_count "present: primeiro quadro" "$log" $((frames + 1)) 15
  shown=$(stamp "present: primeiro quadro")
  echo $((shown - $(stamp "hotkey id=1 pressionado"))) >>"$out/overlay"
  echo $((shown - sent)) >>"$out/overlay_sent"
  grep -F "screenImage: " "$log" | tail -1 | sed 's/.* em \([0-9]*\)ms$/\1/' >>"$out/region_grab"
  close_overlay
done

# Whole-screen shortcut -> PNG in the library and on the clipboard.
for _ in $(seq "$runs"); do
  done_before=$(count "tela inteira na biblioteca" "$log")
  press_until_seen ctrl+alt+f 2
  wait_count "tela inteira na biblioteca" "$log" $((done_before + 1)) 30
  echo $(($(stamp "tela inteira na biblioteca") - $(stamp "hotkey id=2 pressionado"))) >>"$out/full"
  grep -F "screenImage: " "$log" | tail -1 | sed 's/.* em \([0-9]*\)ms$/\1/' >>"$out/full_grab"
  grep -F "tela inteira na biblioteca" "$log" | tail -1 | sed 's/.*PNG em \([0-9]*\)ms.*/\1/' >>"$out/full_png"
  sleep 0.5
done
expect_clipboard "$(screen_size)" "tela inteira"

# The same screen written to a file by scrot and by maim.
for tool in "scrot -o" "maim -u"; do
  for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    $tool "$home/shot.png"
    echo $((($(date +%s%N) - start) / 1000000)) >>"$out/${tool%% *}"
  done
done

echo "== $(screen_size), $runs runs"
echo "  region shortcut -> overlay's first frame on screen (first ever: ${first} ms)"
row "from the press, program trace" "$out/overlay"
row "from xdotool's start, bench clock" "$out/overlay_sent"
row "  of which the screen grab" "$out/region_grab"
echo "  whole-screen shortcut -> PNG in the library and on the clipboard"
row "from the press, program trace" "$out/full"
row "  of which the screen grab" "$out/full_grab"
row "  of which PNG encoding" "$out/full_png"
row "scrot -o, whole screen to a file" "$out/scrot"
row "maim -u, whole screen to a file" "$out/maim"
