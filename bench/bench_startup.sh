#!/usr/bin/env bash
# Start-up and idle memory of the real program on a private 3840x2160 desktop with a tray:
# exec -> tray icon shown, exec -> first region shortcut answered (medians of five starts),
# resident memory 5 s after start, after eight 4K overlays and then every 10 s for a minute;
# next to the idle memory of Flameshot's tray daemon where it is installed, started and read
# by the same probe.
#   bench_startup.sh <zivozodu binary> [starts, default 5]
# The probe (bench/startup_probe) comes from the same build tree.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${ZIVOZODU_BENCH_DESKTOP:-}" ]; then
  exec env ZIVOZODU_BENCH_DESKTOP=1 "$here/../tests/x11/harness" --size 3840x2160 -- "$0" "$@"
fi
program=$(realpath "$1")
probe=$(dirname "$program")/../../bench/startup_probe
starts=${2:-5}
source "$here/../tests/e2e/lib.sh"
source "$here/lib.sh"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# A fresh home for every start: nothing carried over from the one before.
fresh_home() {
  rm -rf "$home"/*
  mkdir -p "$XDG_DATA_HOME" "$XDG_STATE_HOME" "$XDG_CONFIG_HOME"
}

for _ in $(seq "$starts"); do
  fresh_home
  "$probe" -- "$program" >>"$home.starts"
done
trap 'rm -f "$home.starts" "$home.memory" "$home.peer"; stop_all' EXIT
tray=$(awk '/^tray_ms/ { print $2 }' "$home.starts" | median)
hotkey=$(awk '/^hotkey_ms/ { print $2 }' "$home.starts" | median)
printf '  %-52s %s ms\n' "exec -> ícone na bandeja (mediana de $starts)" "$tray"
printf '  %-52s %s ms\n' "exec -> primeiro atalho atendido (mediana de $starts)" "$hotkey"
bench_row startup.tray_ms "$tray"
bench_row startup.hotkey_ms "$hotkey"

fresh_home
"$probe" --idle-rss 5 --overlays 8 --watch 60 -- "$program" >"$home.memory"
awk '/^rss_kb/ { printf "  %-52s %6.1f MB\n", "memória residente, " $2, $3 / 1024 }' "$home.memory"
# MB of a labelled line of the probe's.
rss_mb() { awk -v label="$2" '$1 == "rss_kb" && $2 == label { printf "%.1f\n", $3 / 1024 }' "$1"; }
bench_row startup.idle_mb "$(rss_mb "$home.memory" idle_5s)"
bench_row startup.after_overlays_mb "$(rss_mb "$home.memory" after_8_overlays)"
bench_row startup.minute_later_mb "$(rss_mb "$home.memory" after_8_overlays_plus_60s)"

if command -v flameshot >/dev/null; then
  fresh_home
  flameshot_config
  "$probe" --idle-rss 5 --no-shortcut -- flameshot >"$home.peer" 2>/dev/null
  printf '  %-52s %6.1f MB (ícone na bandeja em %s ms)\n' "Flameshot ocioso, 5 s após iniciar" \
    "$(rss_mb "$home.peer" idle_5s)" "$(awk '/^tray_ms/ { print $2 }' "$home.peer")"
  bench_row startup.flameshot_idle_mb "$(rss_mb "$home.peer" idle_5s)"
else
  bench_row startup.flameshot_why "flameshot not installed"
fi
