#!/usr/bin/env bash
# End to end on a private desktop: text on the screen read by Ctrl+Alt+T and described by
# Ctrl+Alt+D, without an AI provider.
#   text_flows.sh <zivozodu binary>
program=$1
source "$(dirname "$0")/lib.sh"

# Two lines of text on the desktop background.
convert -size 1280x800 xc:white -fill '#202020' -font Noto-Sans-Regular -pointsize 30 \
  -annotate +120+220 'Relatório mensal de vendas' -annotate +120+270 'Total do trimestre' \
  -type TrueColor "PNG24:$home/desk.png"
display -window root "$home/desk.png" || true # sets the background, then reports 1 all the same
expected=$(printf 'Relatório mensal de vendas\nTotal do trimestre')

start_program

# Ctrl+Alt+T: the mouse-up over the text finishes the capture with recognition.
open_overlay ctrl+alt+t 3
drag 90 160 700 300
wait_for "finish action=ocr" "$log" 10
wait_for "janela aberta" "$log" 30
python3 - "$index" "$expected" <<'PY' || fail "texto reconhecido errado na biblioteca"
import json, sys
items = json.load(open(sys.argv[1]))
ocr = [i for i in items if i["kind"] == "ocr"]
assert len(ocr) == 1 and ocr[0]["text"] == sys.argv[2], items
PY
[ "$(xclip -selection clipboard -o)" = "$expected" ] || fail "área de transferência: $(xclip -selection clipboard -o)"
window=$(timeout 10 xdotool search --sync --name "Zivozodu — Resultado do OCR" | head -1) || fail "janela do resultado não apareceu"
# Closed the way a user closes it, so that it does not cover the text for the next capture.
xdotool windowactivate --sync "$window" key alt+F4

# Ctrl+Alt+D without a provider: the offline description, labelled "Nativo".
open_overlay ctrl+alt+d 4
drag 90 160 700 300
wait_for "finish action=describe" "$log" 10
wait_for '"kind":"ai"' "$index" 30
python3 - "$index" "$expected" <<'PY' || fail "descrição errada na biblioteca"
import json, sys
items = json.load(open(sys.argv[1]))
ai = [i for i in items if i["kind"] == "ai"]
assert len(ai) == 1 and ai[0]["source"] == "Nativo", items
assert ai[0]["text"].endswith(sys.argv[2]), ai[0]["text"]
PY
xclip -selection clipboard -o | grep -q "Relatório mensal de vendas" || fail "descrição não foi copiada"
echo "ok"
