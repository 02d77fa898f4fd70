#!/usr/bin/env bash
# End to end: another client holds the region shortcut (Alt+Super+P) before the program
# starts. The program reports that one shortcut and keeps working with the others.
#   hotkey_conflict.sh <zivozodu binary> <hold_key binary>
program=$1
hold_key=$2
source "$(dirname "$0")/lib.sh"

# Alt = Mod1 (0x08), Super = Mod4 (0x40); the program grabs with no lock held first.
"$hold_key" 0x70 0x48 >"$home/hold_key.out" &
helpers+=($!)
wait_for held "$home/hold_key.out" 10

start_program
wait_for "RegisterEventHotKey id=1 key=35 mods=2304 FALHOU status=10" "$log" 10
toast="Atalho ⌥⌘P (Capturar seleção) já está em uso por outro app"
shown=
for _ in $(seq 30); do
  for w in $(xdotool search --onlyvisible --name "em uso por outro app" 2>/dev/null); do
    shown=$(LC_ALL=C.UTF-8 xprop -id "$w" -notype _NET_WM_NAME | sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p')
  done
  [ -n "$shown" ] && break
  sleep 0.1
done
[ "$shown" = "$toast" ] || fail "aviso mostrado: \"$shown\""
[ "$(count "FALHOU" "$log")" = 1 ] || fail "outros atalhos também falharam"

# Still running, and the other shortcuts work: Ctrl+Alt+F captures the whole screen.
kill -0 "$pid" || fail "o programa terminou"
press_until_seen ctrl+alt+f 2
wait_for '"kind":"screenshot"' "$index" 15
expect_clipboard "$(screen_size)" "tela inteira"
# The held combination reaches its holder, never the program.
xdotool key alt+super+p
sleep 1
[ "$(count "hotkey id=1 pressionado" "$log")" = 0 ] || fail "o atalho ocupado chegou ao programa"
echo "ok"
