#!/usr/bin/env bash
# End to end: the shortcut actions from the command line. A later start with a command hands
# it to the running program, which runs it (the region overlay opens, the library shows); an
# unknown option is answered by the later start alone, leaving the running program as it
# was; a first start with a command runs it once it is up.
#   command_line.sh <zivozodu binary>
program=$1
source "$(dirname "$0")/lib.sh"

library_shown() {
  # Seen once is enough: the window manager unmaps the window for a moment while it frames it.
  for _ in $(seq 300); do
    xdotool search --onlyvisible --name "Zivozodu — Biblioteca" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

start_program
frames=$(count "present: primeiro quadro" "$log")
timeout 20 "$program" --capture-region || fail "a segunda instância com --capture-region não terminou com 0"
wait_for "comando: --capture-region" "$log" 10
wait_count "present: primeiro quadro" "$log" $((frames + 1)) 15
escapes=$(count handleEscape "$log")
xdotool key Escape
wait_count handleEscape "$log" $((escapes + 1)) 10

xdotool search --onlyvisible --name "Zivozodu — Biblioteca" >/dev/null 2>&1 && fail "a biblioteca já estava aberta"
timeout 20 "$program" --library || fail "a segunda instância com --library não terminou com 0"
library_shown || fail "a biblioteca não abriu com --library"

lines=$(wc -l <"$log")
set +e
message=$(timeout 20 "$program" --capturar 2>&1 >/dev/null)
status=$?
set -e
[ "$status" = 2 ] || fail "opção desconhecida terminou com $status"
[ "$(head -1 <<<"$message")" = "zivozodu: opção desconhecida: --capturar" ] || fail "mensagem: $message"
grep -qF -- "--capture-region" <<<"$message" || fail "a mensagem não lista os comandos"
kill -0 "$pid" || fail "o programa terminou"
# The running program heard nothing: a bare start would have written at least its command.
timeout 20 "$program" --capture-full || fail "a segunda instância com --capture-full não terminou com 0"
wait_for "comando: --capture-full" "$log" 10
sed -n "$((lines + 1)),\$p" "$log" | grep -qF -- "--capturar" && fail "a opção desconhecida chegou ao programa"
sed -n "$((lines + 1)),\$p" "$log" | grep -q "comando: --capture-full" || fail "o comando seguinte não chegou"
[ "$(sed -n "$((lines + 1)),\$p" "$log" | grep -c "comando:")" = 1 ] || fail "comandos a mais chegaram"

# A first start with a command runs it once it has launched.
kill "$pid"; wait "$pid" || true
frames=$(count "present: primeiro quadro" "$log")
"$program" --capture-region &
pid=$!
wait_count "comando: --capture-region" "$log" 2 30
wait_count "present: primeiro quadro" "$log" $((frames + 1)) 15
echo "ok"
