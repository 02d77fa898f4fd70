#!/usr/bin/env bash
# End to end: one running instance per user. A second start hands its arguments to the
# first one and exits: an authentication link reaches the running program (its key written
# nowhere), and a bare second start opens the library window. A first start with a link
# handles it, and the key leaves its process list at once.
#   single_instance.sh <zivozodu binary>
program=$1
source "$(dirname "$0")/lib.sh"
key="veru_$(head -c 64 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 36)"

start_program
timeout 20 "$program" "zivozodu://auth?key=$key&server=https://links.example" || fail "a segunda instância não terminou com 0"
wait_for "open url: zivozodu://auth" "$log" 10
timeout 20 "$program" || fail "a segunda instância sem argumentos não terminou com 0"
# Seen once is enough: the window manager unmaps the window for a moment while it frames it.
shown=
for _ in $(seq 300); do
  xdotool search --onlyvisible --name "Zivozodu — Biblioteca" >/dev/null 2>&1 && { shown=1; break; }
  sleep 0.1
done
[ -n "$shown" ] || fail "a biblioteca não abriu"
kill -0 "$pid" || fail "o primeiro programa terminou"
# Only the instances of this test's home count: other tests may run the program alongside.
ours=0
for p in $(pgrep -x zivozodu); do
  tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qxF "HOME=$home" && ours=$((ours + 1))
done
[ "$ours" = 1 ] || fail "$ours instâncias rodando"

# The first start carries the link.
kill "$pid"; wait "$pid" || true
"$program" "zivozodu://auth?key=$key" &
pid=$!
wait_count "open url: zivozodu://auth" "$log" 2 30
grep -qF -- "$key" "/proc/$pid/cmdline" && fail "a chave ficou na lista de processos"
grep -rqF -- "$key" "$XDG_STATE_HOME" && fail "a chave foi escrita no log"
echo "ok"
