# shellcheck shell=bash
# The performance report's rows, sourced by perf_report.sh and
# smb_report.sh: one figure beside its yardstick, the ratio, and the goal
# for that ratio with whether it is met.

row() {  # measure, ours, baseline, unit, goal (- for none)
  awk -v m="$1" -v o="$2" -v b="$3" -v u="$4" -v g="$5" 'BEGIN {
    r = o / b
    f = (u == "s" || u == "cpu") ? "%10.2f" : "%10.1f"
    printf "%-40s " f " %-3s " f " %-3s %6.2f   ", m, o, u, b, u, r
    if (g == "-") print "-"
    else printf "<= %-4s %s\n", g, (r <= g + 1e-9) ? "yes" : "NO"
  }'
}

row_header() {
  printf '%-40s %14s %14s %6s   %-7s %s\n' measure ours baseline ratio goal met
}
