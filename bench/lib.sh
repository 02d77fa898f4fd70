# Shared by the benchmarks that drive the real program (sourced after tests/e2e/lib.sh):
# times read from its trace, and the figures printed from them.

# Milliseconds since midnight of a trace time stamp ("yyyy-MM-dd HH:mm:ss.SSS") or of `date`.
millis() { awk -F'[ :]' '{ printf "%d\n", ($2 * 3600 + $3 * 60 + $4) * 1000 + 0.5 }'; }
now_millis() { date '+%F %T.%3N' | millis; }
# The time stamp of the last trace line holding a pattern, in milliseconds.
stamp() { grep -F -- "$1" "$log" | tail -1 | cut -c1-23 | millis; }
# Median and 90th percentile (nearest rank) of the numbers on standard input.
stats() { sort -n | awk '{ v[NR] = $1 } END { p = int(NR * 0.9 + 0.999); printf "median %6.0f ms   p90 %6.0f ms\n", v[int((NR + 1) / 2)], v[p] }'; }
row() { printf '  %-52s %s\n' "$1" "$(stats <"$2")"; }
# The median and the 90th percentile (nearest rank) of the numbers in a file, alone.
median_of() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
p90_of() { sort -n "$1" | awk '{ v[NR] = $1 } END { print v[int(NR * 0.9 + 0.999)] }'; }

# One figure for the table scripts/bench prints at its end (bench/summary.py): a line
# "key<TAB>value" added to the file named by ZIVOZODU_BENCH_ROWS, when it is set.
bench_row() {
  [ -n "${ZIVOZODU_BENCH_ROWS:-}" ] || return 0
  printf '%s\t%s\n' "$1" "$2" >>"$ZIVOZODU_BENCH_ROWS"
}

# Flameshot, the peer, in the current HOME: a configuration that shows no welcome, help or
# notification, so that nothing but its own windows comes up. `flameshot config --check`
# accepts every key here.
flameshot_config() {
  mkdir -p "${XDG_CONFIG_HOME:-$HOME/.config}/flameshot"
  cat >"${XDG_CONFIG_HOME:-$HOME/.config}/flameshot/flameshot.ini" <<'INI'
[General]
showHelp=false
showDesktopNotification=false
showStartupLaunchMessage=false
checkForUpdates=false
showSidePanelButton=false
autoCloseIdleDaemon=false
startupLaunch=false
disabledTrayIcon=false
INI
}
# Whether Flameshot's daemon owns its name on the session bus.
flameshot_on_bus() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.flameshot.Flameshot 2>/dev/null | grep -q true
}
