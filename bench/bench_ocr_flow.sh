#!/usr/bin/env bash
# From the mouse-up that ends a Ctrl+Alt+T selection to the result window shown, for a
# 1200x800 selection of text, with the recogniser warmed at start-up. The real program on a
# private 1920x1080 desktop; times are read from its trace. Next to it, the `tesseract`
# command reading the same pixels (the page put on the desktop) with the same languages.
#   bench_ocr_flow.sh <zivozodu binary> [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${ZIVOZODU_BENCH_DESKTOP:-}" ]; then
  exec env ZIVOZODU_BENCH_DESKTOP=1 "$here/../tests/x11/harness" --size 1920x1080 -- "$0" "$@"
fi
program=$1
runs=${2:-20}
source "$here/../tests/e2e/lib.sh"
source "$here/lib.sh"

# A page of prose filling the 1200x800 area at (360,140).
python3 - > "$home/page.txt" <<'PY'
import random
random.seed(7)
words = ("o relatório mensal mostra que as vendas cresceram bastante no último trimestre "
         "graças às novas configurações de exportação e ao atendimento mais rápido "
         "dos pedidos feitos pelos clientes da região sul").split()
for _ in range(30):
    print(" ".join(random.choice(words) for _ in range(14)).capitalize() + ".")
PY
convert -size 1200x800 xc:white -fill '#202020' -font Noto-Sans-Regular -pointsize 17 \
  -interline-spacing 6 -annotate +16+24 "$(cat "$home/page.txt")" "$home/page.png"
convert -size 1920x1080 xc:'#e8e8e8' "$home/page.png" -geometry +360+140 -composite \
  -type TrueColor "PNG24:$home/desk.png"
display -window root "$home/desk.png" || true # sets the background, then reports 1 all the same

start_program
sleep 5 # the engines warm up in the background

for _ in $(seq "$runs"); do
  windows=$(count "janela aberta" "$log")
  open_overlay ctrl+alt+t 3
  drag 360 140 1560 940
  wait_count "janela aberta" "$log" $((windows + 1)) 60
  echo $(($(stamp "janela aberta") - $(stamp "mouseUp "))) >>"$home/times"
done

characters=$(grep -F "janela aberta" "$log" | tail -1 | sed 's/.*runOCR: \([0-9]*\) caractere.*/\1/')
echo "== 1920x1080, $runs runs, a 1200x800 selection of text ($characters characters), target < 400 ms"
row "mouse-up -> OCR result window" "$home/times"
bench_row ocr_flow.median_ms "$(median_of "$home/times")"

# The program stops first, so that the command has the machine to itself as the program had.
kill "$pid"; wait "$pid" 2>/dev/null || true; pid=
if command -v tesseract >/dev/null; then
  for _ in $(seq 5); do
    start=$(date +%s%N)
    tesseract "$home/page.png" - -l por+eng --oem 1 >/dev/null 2>&1
    echo $((($(date +%s%N) - start) / 1000000)) >>"$home/command"
  done
  row "tesseract command, the same 1200x800 page" "$home/command"
  bench_row ocr_flow.tesseract_median_ms "$(median_of "$home/command")"
else
  bench_row ocr_flow.tesseract_why "tesseract not installed"
fi
