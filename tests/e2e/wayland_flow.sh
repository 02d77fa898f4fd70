#!/usr/bin/env bash
# The capture flows of the real program on a Wayland desktop (run inside tests/wayland/session):
# the program picks Qt's Wayland platform by itself, the region command given on the command
# line reaches the running instance and opens the overlay over the portal's image, a drag and
# Return store a PNG of the dragged size with the screen's pixels, and the whole-screen command
# stores the output's size.
#   wayland_flow.sh <zivozodu> <wayland_pattern> <wayland_input>
program=$1
pattern=$2
input=$3
here=$(dirname "$(realpath "$0")")
source "$here/lib.sh"
unset QT_QPA_PLATFORM DISPLAY

output_size() { swaymsg -t get_outputs | python3 -c "import json,sys;m=json.load(sys.stdin)[0]['current_mode'];print('%dx%d'%(m['width'],m['height']))"; }
file_size() { png_size < "$1"; }
pixel() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:; }
items() { grep -o '"file":"' "$index" 2>/dev/null | wc -l; }
wait_items() {
  for _ in $(seq 300); do [ "$(items)" -ge "$1" ] && return 0; sleep 0.1; done
  fail "a biblioteca não chegou a $1 item(ns)"
}

# A pointer and a keyboard first, so that every client sees them from its start.
coproc INPUT { "$input" $(output_size | tr x ' '); }
helpers+=($INPUT_PID)
read -r -t 30 line <&"${INPUT[0]}" || fail "os dispositivos virtuais não ficaram prontos"
[ "$line" = pronto ] || fail "wayland_input disse: $line"
do_input() {
  echo "$*" >&"${INPUT[1]}"
  read -r -t 10 answer <&"${INPUT[0]}" || fail "wayland_input não respondeu a: $*"
  [ "$answer" = ok ] || fail "wayland_input respondeu $answer a: $*"
}

# The known picture under everything.
coproc PATTERN { "$pattern"; }
helpers+=($PATTERN_PID)
read -r -t 30 line <&"${PATTERN[0]}" || fail "o padrão não apareceu"
[ "$line" = "padrão visível" ] || fail "o padrão disse: $line"

start_program
wait_for "plataforma=wayland" "$log" 10

# Without a tray the library window is how the program is reached: it opens at the start.
wait_for "sem bandeja do sistema" "$log" 10
library_shown() { swaymsg -t get_tree | grep -q '"name": "Zivozodu — Biblioteca"'; }
for _ in $(seq 100); do library_shown && break; sleep 0.1; done
library_shown || fail "a biblioteca não abriu sem bandeja"
# Closed again, so that the pattern fills the output for the captures below.
swaymsg -q '[title="Zivozodu — Biblioteca"] kill'
pattern_fills() { swaymsg -t get_tree | python3 -c "
import json,sys
def find(n):
    if n.get('app_id')=='wayland_pattern': return n
    for c in n.get('nodes',[])+n.get('floating_nodes',[]):
        f=find(c)
        if f: return f
p=find(json.load(sys.stdin)); sys.exit(0 if p and p['rect']['width']==$(output_size | cut -dx -f1) and p['rect']['height']==$(output_size | cut -dx -f2) else 1)"; }
for _ in $(seq 100); do pattern_fills && break; sleep 0.1; done
pattern_fills || fail "o padrão não voltou a cobrir a saída"

# The region command, handed over by a second start of the program.
frames=$(count "present: primeiro quadro" "$log")
"$program" --capture-region || fail "o comando --capture-region falhou"
wait_count "present: primeiro quadro" "$log" $((frames + 1)) 30

# Drag from (100, 100) to (500, 400) over the frozen screen, then Return copies and files it.
do_input move 100 100
do_input press
do_input move 300 250
do_input move 500 400
do_input release
wait_for "mouseUp" "$log" 10
do_input key 28
wait_items 1
shot=$(newest_file)
[ "$(file_size "$shot")" = 400x300 ] || fail "a seleção tem $(file_size "$shot"), esperado 400x300"
# (Away from the top-left corner: a compositor without cursor planes paints the pointer into
# the output, and the portal's picture may show it.)
[ "$(pixel "$shot" 60 250)" = "255,0,0" ] || fail "a seleção: $(pixel "$shot" 60 250), esperado vermelho"
[ "$(pixel "$shot" 390 290)" = "255,0,0" ] || fail "canto da seleção: $(pixel "$shot" 390 290), esperado vermelho"
[ "$(pixel "$shot" 150 100)" = "0,255,0" ] || fail "o quadrado verde não está na seleção: $(pixel "$shot" 150 100)"

# The whole-screen command stores the output's size.
"$program" --capture-full || fail "o comando --capture-full falhou"
wait_items 2
full=$(newest_file)
[ "$(file_size "$full")" = "$(output_size)" ] || fail "a tela inteira tem $(file_size "$full"), esperado $(output_size)"
[ "$(pixel "$full" 1500 800)" = "0,0,255" ] || fail "a tela inteira não mostra o padrão: $(pixel "$full" 1500 800)"
echo "ok"
