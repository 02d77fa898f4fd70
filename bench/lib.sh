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
