#!/usr/bin/env bash
# End to end on a private desktop: the real program, driven by its global shortcuts.
#   capture_flow.sh <zivozodu binary>
set -euo pipefail
program=$1
home=$(mktemp -d)
trap 'kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true; rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/share XDG_STATE_HOME=$home/state XDG_CONFIG_HOME=$home/config
log=$XDG_STATE_HOME/Zivozodu/zivozodu.log
index=$XDG_DATA_HOME/Zivozodu/history.json
fail() { echo "FALHOU: $*" >&2; [ -f "$log" ] && tail -20 "$log" >&2; exit 1; }
wait_for() { # pattern file seconds
  for _ in $(seq $(($3 * 10))); do grep -q -- "$1" "$2" 2>/dev/null && return 0; sleep 0.1; done
  fail "\"$1\" não apareceu em $2"
}

"$program" &
pid=$!
wait_for "=== Zivozodu iniciado" "$log" 30

# Selection: Alt+Super+P, a 300x200 drag, Return copies. The shortcuts are registered a
# moment after the start-up line, so the first press is repeated until it is seen.
for _ in $(seq 20); do
  xdotool key alt+super+p
  sleep 1
  grep -q "hotkey id=1 pressionado" "$log" && break
done
wait_for "hotkey id=1 pressionado" "$log" 10
wait_for "screenImage: " "$log" 10
sleep 1
xdotool mousemove 100 100 mousedown 1 mousemove 250 200 mousemove 400 300 mouseup 1
sleep 0.5
xdotool key Return
wait_for "finish action=copy" "$log" 10
wait_for '"kind":"screenshot"' "$index" 10
file=$(grep -o '"file":"[^"]*"' "$index" | head -1 | cut -d'"' -f4)
size=$(python3 -c "import struct,sys;d=open(sys.argv[1],'rb').read(24);print('%dx%d'%struct.unpack('>II',d[16:24]))" "$XDG_DATA_HOME/Zivozodu/images/$file")
[ "$size" = "300x200" ] || fail "PNG da seleção tem $size"
clip=$(xclip -selection clipboard -t image/png -o | python3 -c "import struct,sys;d=sys.stdin.buffer.read(24);print('%dx%d'%struct.unpack('>II',d[16:24]))")
[ "$clip" = "300x200" ] || fail "área de transferência tem $clip"

# Whole screen: Ctrl+Alt+F goes straight to the library and the clipboard.
xdotool key ctrl+alt+f
wait_for "hotkey id=2 pressionado" "$log" 10
for _ in $(seq 100); do [ "$(grep -o '"kind":"screenshot"' "$index" | wc -l)" -ge 2 ] && break; sleep 0.1; done
[ "$(grep -o '"kind":"screenshot"' "$index" | wc -l)" -ge 2 ] || fail "tela inteira não entrou na biblioteca"
screen=$(xdpyinfo | awk '/dimensions:/{print $2}')
clip=$(xclip -selection clipboard -t image/png -o | python3 -c "import struct,sys;d=sys.stdin.buffer.read(24);print('%dx%d'%struct.unpack('>II',d[16:24]))")
[ "$clip" = "$screen" ] || fail "tela inteira na área de transferência tem $clip, a tela $screen"

# The program's own copies never become clipboard history.
sleep 1.5
grep -q '"kind":"clipboardImage"' "$index" && fail "a cópia do próprio programa entrou no histórico"

# Two capture commands: the second closes the open overlay.
xdotool key alt+super+p
wait_for "hotkey id=1 pressionado" "$log" 10
sleep 1.5
xdotool key alt+super+p
wait_for "startCapture: overlay já aberto → cancelando" "$log" 10
echo "ok"
