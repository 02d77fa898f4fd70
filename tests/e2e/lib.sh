# Shared by the end-to-end scripts (sourced): a private home, the real program started in
# it, and small waits and checks over its trace file, library index and the clipboard.
set -euo pipefail

home=$(mktemp -d)
pid=
helpers=()
stop_all() {
  local p
  for p in $pid "${helpers[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in $pid "${helpers[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$home"
}
trap stop_all EXIT
export HOME=$home XDG_DATA_HOME=$home/share XDG_STATE_HOME=$home/state XDG_CONFIG_HOME=$home/config
log=$XDG_STATE_HOME/Zivozodu/zivozodu.log
index=$XDG_DATA_HOME/Zivozodu/history.json
images=$XDG_DATA_HOME/Zivozodu/images

fail() { echo "FALHOU: $*" >&2; [ -f "$log" ] && tail -20 "$log" >&2; exit 1; }

# How many lines of `file` hold `pattern` (fixed string).
count() {
  local n
  n=$(grep -cF -- "$1" "$2" 2>/dev/null) || true
  echo "${n:-0}"
}

# Waits until `file` holds `pattern` on at least `n` lines: wait_count pattern file n seconds.
wait_count() {
  for _ in $(seq $(($4 * 10))); do [ "$(count "$1" "$2")" -ge "$3" ] && return 0; sleep 0.1; done
  fail "\"$1\" não apareceu $3 vez(es) em $2"
}
wait_for() { wait_count "$1" "$2" 1 "$3"; }

# The pixel size of PNG bytes read from standard input, as WxH.
png_size() {
  python3 -c "import struct,sys;d=sys.stdin.buffer.read(24);print('%dx%d'%struct.unpack('>II',d[16:24]) if d[:8]==b'\x89PNG\r\n\x1a\n' else 'nada')"
}
clipboard_size() { xclip -selection clipboard -t image/png -o 2>/dev/null | png_size; }
# Waits until the clipboard holds a PNG of the given size (the library entry comes first).
expect_clipboard() {
  for _ in $(seq 50); do [ "$(clipboard_size)" = "$1" ] && return 0; sleep 0.1; done
  fail "$2: a área de transferência tem $(clipboard_size), esperado $1"
}
screen_size() { xdpyinfo | awk '/dimensions:/{print $2}'; }
screenshots() { grep -o '"kind":"screenshot"' "$index" 2>/dev/null | wc -l; }
# The library file of the newest item (the index lists the newest first).
newest_file() { echo "$images/$(grep -o '"file":"[^"]*"' "$index" | head -1 | cut -d'"' -f4)"; }

start_program() {
  "$program" &
  pid=$!
  wait_for "=== Zivozodu iniciado" "$log" 30
}

# Presses a shortcut until its press is seen: the shortcuts are registered a moment after
# the start-up line. press_until_seen keys hotkey-id
press_until_seen() {
  local before
  before=$(count "hotkey id=$2 pressionado" "$log")
  for _ in $(seq 20); do
    xdotool key "$1"
    for _ in $(seq 10); do
      [ "$(count "hotkey id=$2 pressionado" "$log")" -gt "$before" ] && return 0
      sleep 0.1
    done
  done
  fail "o atalho $1 nunca chegou ao programa"
}

# Opens the selection overlay with a shortcut (the region one unless given) and waits until
# its first frame is up. open_overlay [keys hotkey-id]
open_overlay() {
  local frames
  frames=$(count "present: primeiro quadro" "$log")
  press_until_seen "${1:-alt+super+p}" "${2:-1}"
  wait_count "present: primeiro quadro" "$log" $((frames + 1)) 15
}

# Drags a selection in the open overlay: drag x1 y1 x2 y2.
drag() {
  xdotool mousemove "$1" "$2" mousedown 1 mousemove $((($1 + $3) / 2)) $((($2 + $4) / 2)) \
    mousemove "$3" "$4" mouseup 1
  sleep 0.3
}
