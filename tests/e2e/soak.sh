#!/usr/bin/env bash
# Soak on a private desktop: many whole-screen captures in a row through the real shortcut,
# with the program's resident memory and open files printed for the first and last 50 and
# required to stay flat; then a burst of 100 presses of the region shortcut, after which at
# most one overlay is up and, once it is closed, nobody holds the keyboard.
#   soak.sh <zivozodu binary> <keyboard_free binary> [captures, 500]
program=$1
keyboard_free=$2
captures=${3:-500}
source "$(dirname "$0")/lib.sh"
# The sanitizer keeps freed memory aside for a while; a small quarantine keeps that out of
# the figures.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=8"

start_program
finished="startCapture: tela inteira na biblioteca"
rss=()
fds=()
press_until_seen ctrl+alt+f 2
wait_count "$finished" "$log" 1 30
for i in $(seq 1 "$captures"); do
  [ "$i" -gt 1 ] && { xdotool key ctrl+alt+f; wait_count "$finished" "$log" "$i" 30; }
  if [ "$i" -le 50 ] || [ "$i" -gt $((captures - 50)) ]; then
    rss+=("$(awk '/^VmRSS/{print $2}' "/proc/$pid/status")")
    fds+=("$(ls "/proc/$pid/fd" | wc -l)")
  fi
done
kill -0 "$pid" || fail "o programa terminou durante as capturas"

# Mean and largest of the first and the last 50 samples, and the verdict on both.
python3 - "${rss[*]}" "${fds[*]}" <<'PY' || fail "memória ou arquivos abertos cresceram"
import sys
rss = [int(v) for v in sys.argv[1].split()]
fds = [int(v) for v in sys.argv[2].split()]
first, last = rss[:50], rss[-50:]
mean = lambda values: sum(values) / len(values)
print("memória residente (MiB), primeiras 50: média %.1f, máx %.1f; últimas 50: média %.1f, máx %.1f"
      % (mean(first) / 1024, max(first) / 1024, mean(last) / 1024, max(last) / 1024))
print("arquivos abertos, primeiras 50: %d–%d; últimas 50: %d–%d" % (min(fds[:50]), max(fds[:50]), min(fds[-50:]), max(fds[-50:])))
ok = mean(last) <= mean(first) * 1.10 + 10 * 1024 and max(fds[-50:]) <= max(fds[:50])
sys.exit(0 if ok else 1)
PY

# A burst of region presses: the presses may open, close and reopen overlays, but when they
# are over, at most one is up.
xdotool key --delay 2 --repeat 100 alt+super+p
# Settled once the log has not grown for a second.
size=-1
for _ in $(seq 300); do
  now=$(stat -c %s "$log")
  [ "$now" = "$size" ] && break
  size=$now
  sleep 1
done
overlays() {
  local n=0 w
  for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
    xdotool getwindowgeometry "$w" | grep -q "Geometry: $(screen_size)" && n=$((n + 1))
  done
  echo $n
}
[ "$(overlays)" -le 1 ] || fail "$(overlays) overlays abertos depois da rajada"
if [ "$(overlays)" = 1 ]; then
  xdotool key Escape
  for _ in $(seq 100); do [ "$(overlays)" = 0 ] && break; sleep 0.1; done
  [ "$(overlays)" = 0 ] || fail "o overlay não fechou com Esc"
fi
"$keyboard_free" || fail "o teclado ficou preso depois da rajada"
kill -0 "$pid" || fail "o programa terminou depois da rajada"
echo "ok: $captures capturas"
