#!/usr/bin/env bash
# Start-up and idle memory of the real program on a private 3840x2160 desktop with a tray:
# exec -> tray icon shown, exec -> first region shortcut answered (medians of five starts),
# resident memory 5 s after start, after eight 4K overlays and then every 10 s for a minute;
# next to the idle memory of Flameshot's tray daemon where it is installed.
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
trap 'rm -f "$home.starts" "$home.memory"; stop_all' EXIT
printf '  %-52s %s ms\n' "exec -> ícone na bandeja (mediana de $starts)" \
  "$(awk '/^tray_ms/ { print $2 }' "$home.starts" | median)"
printf '  %-52s %s ms\n' "exec -> primeiro atalho atendido (mediana de $starts)" \
  "$(awk '/^hotkey_ms/ { print $2 }' "$home.starts" | median)"

fresh_home
"$probe" --idle-rss 5 --overlays 8 --watch 60 -- "$program" >"$home.memory"
awk '/^rss_kb/ { printf "  %-52s %6.1f MB\n", "memória residente, " $2, $3 / 1024 }' "$home.memory"

if command -v flameshot >/dev/null; then
  fresh_home
  flameshot >/dev/null 2>&1 &
  peer=$!
  sleep 5
  printf '  %-52s %6.1f MB\n' "Flameshot ocioso, 5 s após iniciar" \
    "$(awk '/^VmRSS/ { print $2 / 1024 }' "/proc/$peer/status")"
  kill "$peer"; wait "$peer" 2>/dev/null || true
fi
