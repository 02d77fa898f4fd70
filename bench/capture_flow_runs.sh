#!/usr/bin/env bash
# One screen size of bench_capture_flow.sh, run inside tests/x11/harness.
#   capture_flow_runs.sh <zivozodu> <desktop_window> <runs>
# The probe (startup_probe) sits next to desktop_window in the build tree.
program=$1
desktop=$2
runs=$3
probe=$(dirname "$desktop")/startup_probe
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
# The probe presses the shortcut (again every 2 s while unanswered) and times the press that
# answered to the overlay mapped, on the wall clock; the overlay is closed once the program
# has logged its first frame.
press_to_map() {
  local frames
  frames=$(count "present: primeiro quadro" "$log")
  "$probe" --press-to-map | awk '/^map_ms/ { print $2 }' >>"$1" || fail "o atalho não abriu a sobreposição"
  wait_count "present: primeiro quadro" "$log" $((frames + 1)) 15
  close_overlay
}
# The first one after start-up, also waiting for the shortcuts to be registered; the trace
# gives the same press to the first frame.
press_to_map "$out/first_map"
first=$(($(stamp "present: primeiro quadro") - $(stamp "hotkey id=1 pressionado")))
first_map=$(cat "$out/first_map")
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

# The same, from the press to the overlay mapped on the wall clock, as Flameshot is timed below.
for _ in $(seq "$runs"); do press_to_map "$out/map"; done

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

# Flameshot on the same desktop, alone: the program stops first. Its tray daemon runs, as
# ours does; `flameshot gui` is what a desktop's key binding runs, so its time counts from
# the exec to its overlay mapped; `flameshot full -p` from the exec to its exit, the file
# written (checked).
kill "$pid"; wait "$pid" 2>/dev/null || true; pid=
flameshot_why=
if ! command -v flameshot >/dev/null; then
  flameshot_why="flameshot not installed"
else
  flameshot_config
  flameshot >"$home/flameshot.log" 2>&1 &
  pid=$!
  for _ in $(seq 300); do flameshot_on_bus && break; sleep 0.1; done
  if ! flameshot_on_bus; then
    flameshot_why="flameshot's daemon never took its D-Bus name"
  elif ! "$probe" --exec-to-map $((runs + 1)) -- flameshot gui 2>>"$home/flameshot.log" \
        | awk '/^map_ms/ { print $2 }' >"$out/flameshot_map"; then
    flameshot_why="flameshot gui: no overlay mapped (see its log)"
  else
    head -1 "$out/flameshot_map" >"$out/flameshot_first"
    sed -i 1d "$out/flameshot_map"
    for n in $(seq "$runs"); do
      start=$(date +%s%N)
      timeout 60 flameshot full -p "$home/flameshot-$n.png" 2>>"$home/flameshot.log" || true
      echo $((($(date +%s%N) - start) / 1000000)) >>"$out/flameshot_full"
      [ -s "$home/flameshot-$n.png" ] || { flameshot_why="flameshot full wrote no file"; break; }
    done
  fi
fi

size=$(screen_size)
echo "== $size, $runs runs"
echo "  region shortcut -> overlay's first frame on screen (first ever: ${first} ms; mapped ${first_map} ms)"
row "from the press, program trace" "$out/overlay"
row "from xdotool's start, bench clock" "$out/overlay_sent"
row "  of which the screen grab" "$out/region_grab"
row "XTEST press -> overlay mapped, wall clock" "$out/map"
echo "  whole-screen shortcut -> PNG in the library and on the clipboard"
row "from the press, program trace" "$out/full"
row "  of which the screen grab" "$out/full_grab"
row "  of which PNG encoding" "$out/full_png"
row "scrot -o, whole screen to a file" "$out/scrot"
row "maim -u, whole screen to a file" "$out/maim"
if [ -z "$flameshot_why" ]; then
  echo "  Flameshot (its daemon running) (first gui: $(cat "$out/flameshot_first") ms)"
  row "flameshot gui exec -> its overlay mapped" "$out/flameshot_map"
  row "flameshot full -p, whole screen to a file" "$out/flameshot_full"
else
  echo "  Flameshot: $flameshot_why"
fi

bench_row "capture.$size.first_frame_ms" "$first"
bench_row "capture.$size.first_map_ms" "$first_map"
bench_row "capture.$size.frame_median_ms" "$(median_of "$out/overlay")"
bench_row "capture.$size.frame_p90_ms" "$(p90_of "$out/overlay")"
bench_row "capture.$size.map_median_ms" "$(median_of "$out/map")"
bench_row "capture.$size.map_p90_ms" "$(p90_of "$out/map")"
bench_row "capture.$size.full_median_ms" "$(median_of "$out/full")"
bench_row "capture.$size.scrot_median_ms" "$(median_of "$out/scrot")"
if [ -z "$flameshot_why" ]; then
  bench_row "capture.$size.flameshot_first_map_ms" "$(cat "$out/flameshot_first")"
  bench_row "capture.$size.flameshot_map_median_ms" "$(median_of "$out/flameshot_map")"
  bench_row "capture.$size.flameshot_map_p90_ms" "$(p90_of "$out/flameshot_map")"
  bench_row "capture.$size.flameshot_full_median_ms" "$(median_of "$out/flameshot_full")"
else
  bench_row "capture.$size.flameshot_why" "$flameshot_why"
fi
