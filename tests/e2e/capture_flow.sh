#!/usr/bin/env bash
# End to end on a private desktop: the real program, driven by its global shortcuts.
#   capture_flow.sh <zivozodu binary>
program=$1
source "$(dirname "$0")/lib.sh"
# The Pictures folder comes from the desktop's user folders, as a Portuguese desktop names it.
mkdir -p "$XDG_CONFIG_HOME"
echo 'XDG_PICTURES_DIR="$HOME/Imagens"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
saved=$HOME/Imagens/Zivozodu

start_program

# Selection: Alt+Super+P, a 300x200 drag, Return copies.
open_overlay
drag 100 100 400 300
xdotool key Return
wait_for "finish action=copy" "$log" 10
wait_for '"kind":"screenshot"' "$index" 10
[ "$(png_size <"$(newest_file)")" = "300x200" ] || fail "PNG da seleção tem $(png_size <"$(newest_file)")"
expect_clipboard 300x200 "seleção copiada"
# The other image formats are offered too, made from the PNG when asked for.
[ "$(xclip -selection clipboard -t image/bmp -o 2>/dev/null | head -c 2)" = BM ] || fail "a área de transferência não dá a imagem em BMP"

# Whole screen: Ctrl+Alt+F goes straight to the library and the clipboard.
xdotool key ctrl+alt+f
wait_for "hotkey id=2 pressionado" "$log" 10
for _ in $(seq 100); do [ "$(screenshots)" -ge 2 ] && break; sleep 0.1; done
[ "$(screenshots)" -ge 2 ] || fail "tela inteira não entrou na biblioteca"
expect_clipboard "$(screen_size)" "tela inteira"

# The program's own copies never become clipboard history.
sleep 1.5
grep -q '"kind":"clipboardImage"' "$index" && fail "a cópia do próprio programa entrou no histórico"

# Super+S saves the selection as "Screenshot <local time>.png" in Pictures/Zivozodu, stores
# it in the library and copies it.
save_selection() { # x1 y1 x2 y2
  local saves items
  saves=$(count "finish action=save" "$log")
  items=$(screenshots)
  open_overlay
  drag "$@"
  xdotool key super+s
  wait_count "finish action=save" "$log" $((saves + 1)) 10
  for _ in $(seq 100); do [ "$(screenshots)" -gt "$items" ] && break; sleep 0.1; done
  [ "$(screenshots)" -gt "$items" ] || fail "a seleção salva não entrou na biblioteca"
  [ "$(png_size <"$(newest_file)")" = "$(($3 - $1))x$(($4 - $2))" ] || fail "item salvo tem $(png_size <"$(newest_file)")"
}
save_selection 200 150 440 330
shopt -s nullglob
files=("$saved"/*.png)
[ ${#files[@]} = 1 ] || fail "esperado um arquivo em $saved, há ${#files[@]}"
[[ "$(basename "${files[0]}")" =~ ^Screenshot\ [0-9]{4}-[0-9]{2}-[0-9]{2}\ [0-9]{2}\.[0-9]{2}\.[0-9]{2}\.png$ ]] \
  || fail "nome inesperado: ${files[0]}"
[ "$(png_size <"${files[0]}")" = "240x180" ] || fail "arquivo salvo tem $(png_size <"${files[0]}")"
cmp -s "${files[0]}" "$(newest_file)" || fail "o arquivo salvo difere do item da biblioteca"
expect_clipboard 240x180 "seleção salva"

# A second save within the same second keeps the first file: it gets " (2)". A first file is
# put in place for each of the next seconds, so whichever second the save lands in is taken.
for s in $(seq 0 30); do
  first="$saved/Screenshot $(date -d "+$s seconds" '+%Y-%m-%d %H.%M.%S').png"
  [ -e "$first" ] || echo primeiro >"$first"
done
before=$(cd "$saved" && md5sum -- *.png)
save_selection 300 200 420 260
second=("$saved"/*" (2).png")
[ ${#second[@]} = 1 ] || fail "esperado um arquivo \" (2)\", há ${#second[@]}"
[ "$(png_size <"${second[0]}")" = "120x60" ] || fail "\" (2)\" tem $(png_size <"${second[0]}")"
(cd "$saved" && md5sum --quiet -c - <<<"$before") || fail "um arquivo salvo antes foi substituído"

# Escape cancels; the overlay of the next capture stays up and finishes normally.
open_overlay
escapes=$(count handleEscape "$log")
xdotool key Escape
wait_count handleEscape "$log" $((escapes + 1)) 10
copies=$(count "finish action=copy" "$log")
open_overlay
sleep 0.5
drag 500 400 560 450
xdotool key Return
wait_count "finish action=copy" "$log" $((copies + 1)) 10
expect_clipboard 60x50 "seleção após um cancelamento"

# Two capture commands: the second closes the open overlay.
open_overlay
xdotool key alt+super+p
wait_for "startCapture: overlay já aberto → cancelando" "$log" 10
echo "ok"
