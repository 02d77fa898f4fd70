#!/usr/bin/env bash
# From the mouse-up that ends a Ctrl+Alt+T selection to the result window shown, for a
# 1200x800 selection of text, with the recogniser warmed at start-up. The real program on a
# private 1920x1080 desktop; times are read from its trace.
#   bench_ocr_flow.sh <zivozodu binary> [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${ZIVOZODU_BENCH_DESKTOP:-}" ]; then
  exec env ZIVOZODU_BENCH_DESKTOP=1 "$here/../tests/x11/harness" --size 1920x1080 -- "$0" "$@"
fi
program=$1
runs=${2:-20}
source "$here/../tests/e2e/lib.sh"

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

for run in $(seq "$runs"); do
  windows=$(count "janela aberta" "$log")
  open_overlay ctrl+alt+t 3
  drag 360 140 1560 940
  wait_count "janela aberta" "$log" $((windows + 1)) 60
done

python3 - "$log" <<'PY'
import datetime, re, statistics, sys
def when(line):
    return datetime.datetime.strptime(line[:23], "%Y-%m-%d %H:%M:%S.%f")
ups, times, chars = [], [], []
for line in open(sys.argv[1], encoding="utf-8"):
    if "mouseUp " in line:
        ups.append(when(line))
    m = re.search(r"runOCR: (\d+) caractere\(s\)", line)
    if m and ups:
        times.append((when(line) - ups[-1]).total_seconds() * 1000)
        chars.append(int(m.group(1)))
times.sort()
p90 = times[min(len(times) - 1, int(round(0.9 * (len(times) - 1))))]
print(f"mouse-up → janela do OCR, seleção 1200x800 de texto ({chars[-1]} caracteres), {len(times)} execuções:")
print(f"  mediana {statistics.median(times):.0f} ms, p90 {p90:.0f} ms, mín {times[0]:.0f} ms (meta < 400 ms)")
PY
