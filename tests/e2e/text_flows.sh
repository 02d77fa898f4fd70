#!/usr/bin/env bash
# End to end on a private desktop: text on the screen read by Ctrl+Alt+T and described by
# Ctrl+Alt+D, without an AI provider.
#   text_flows.sh <zivozodu binary>
set -euo pipefail
program=$1
home=$(mktemp -d)
pid=; trap 'kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true; rm -rf "$home"' EXIT
export HOME=$home XDG_DATA_HOME=$home/share XDG_STATE_HOME=$home/state XDG_CONFIG_HOME=$home/config
log=$XDG_STATE_HOME/Zivozodu/zivozodu.log
index=$XDG_DATA_HOME/Zivozodu/history.json
fail() { echo "FALHOU: $*" >&2; [ -f "$log" ] && tail -20 "$log" >&2; exit 1; }
wait_for() { # pattern file seconds
  for _ in $(seq $(($3 * 10))); do grep -q -- "$1" "$2" 2>/dev/null && return 0; sleep 0.1; done
  fail "\"$1\" não apareceu em $2"
}
# Presses a shortcut until the program reports it: they are registered a moment after start.
press() { # keys hotkey-id
  local before
  before=$(grep -c "hotkey id=$2 pressionado" "$log" || true)
  for _ in $(seq 20); do
    xdotool key "$1"
    sleep 0.5
    [ "$(grep -c "hotkey id=$2 pressionado" "$log" || true)" -gt "$before" ] && return 0
  done
  fail "atalho $1 não chegou"
}
drag() { # x1 y1 x2 y2
  xdotool mousemove "$1" "$2" mousedown 1 mousemove $((($1 + $3) / 2)) $((($2 + $4) / 2)) mousemove "$3" "$4" mouseup 1
}

# Two lines of text on the desktop background.
convert -size 1280x800 xc:white -fill '#202020' -font Noto-Sans-Regular -pointsize 30 \
  -annotate +120+220 'Relatório mensal de vendas' -annotate +120+270 'Total do trimestre' \
  -type TrueColor "PNG24:$home/desk.png"
display -window root "$home/desk.png" || true # sets the background, then reports 1 all the same

"$program" &
pid=$!
wait_for "=== Zivozodu iniciado" "$log" 30

# Ctrl+Alt+T: the mouse-up over the text finishes the capture with recognition.
press ctrl+alt+t 3
wait_for "screenImage: " "$log" 10
sleep 1
drag 90 160 700 300
wait_for "finish action=ocr" "$log" 10
wait_for "runOCR: .* janela aberta" "$log" 30
python3 - "$index" <<'PY' || fail "texto reconhecido errado na biblioteca"
import json, sys
items = json.load(open(sys.argv[1]))
ocr = [i for i in items if i["kind"] == "ocr"]
assert len(ocr) == 1 and ocr[0]["text"] == "Relatório mensal de vendas\nTotal do trimestre", items
PY
[ "$(xclip -selection clipboard -o)" = "$(printf 'Relatório mensal de vendas\nTotal do trimestre')" ] \
  || fail "área de transferência: $(xclip -selection clipboard -o)"
window=$(timeout 10 xdotool search --sync --name "Zivozodu — Resultado do OCR" | head -1) || fail "janela do resultado não apareceu"
# Closed the way a user closes it, so that it does not cover the text for the next capture.
xdotool windowactivate --sync "$window" key alt+F4

# Ctrl+Alt+D without a provider: the offline description, labelled "Nativo".
press ctrl+alt+d 4
wait_for "screenImage: " "$log" 10
sleep 1
drag 90 160 700 300
wait_for "finish action=describe" "$log" 10
for _ in $(seq 300); do grep -q '"kind":"ai"' "$index" && break; sleep 0.1; done
python3 - "$index" <<'PY' || fail "descrição errada na biblioteca"
import json, sys
items = json.load(open(sys.argv[1]))
ai = [i for i in items if i["kind"] == "ai"]
assert len(ai) == 1 and ai[0]["source"] == "Nativo", items
assert ai[0]["text"].endswith("Relatório mensal de vendas\nTotal do trimestre"), ai[0]["text"]
PY
xclip -selection clipboard -o | grep -q "Relatório mensal de vendas" || fail "descrição não foi copiada"
echo "ok"
