#!/usr/bin/env bash
# rekeneiland --report with no display: writes the report page of the data folder's history
# (here a history recorded by the headless host), prints its path and opens no window.
# Usage: report-test.sh PATH_TO_REKENEILAND PATH_TO_HEADLESS
set -euo pipefail
program="$1"
headless="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*"
  exit 1
}

"$headless" --data-dir "$work/data" --autoplay 1 --mistakes 0.3 >/dev/null

# Into a file of its choosing, then into the data folder by default.
out="$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --report "$work/report.html" --data-dir "$work/data")"
[[ "$out" == "$work/report.html" ]] || fail "printed '$out', not the report's path"
grep -q '"totals":{"answers":10,' "$work/report.html" || fail "the report does not hold the ten answers"
grep -q '"csv":"time,event,level' "$work/report.html" || fail "the report does not hold the CSV"

out="$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --data-dir "$work/data" --report)"
[[ "$out" == "$work/data/report.html" && -s "$work/data/report.html" ]] ||
  fail "the default report is not $work/data/report.html (printed '$out')"

# A history that cannot be read is one clear line and a non-zero exit.
printf 'not a database at all, not at all, not at all, not at all, not at all, not at all, not at all' \
  >"$work/data/history.sqlite"
if env -u DISPLAY -u WAYLAND_DISPLAY "$program" --data-dir "$work/data" --report "$work/bad.html" \
  2>"$work/err.txt"; then
  fail "a damaged history gave a report"
fi
[[ "$(wc -l <"$work/err.txt")" -eq 1 ]] || fail "not one line: $(cat "$work/err.txt")"
echo "PASS"
