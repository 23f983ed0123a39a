#!/usr/bin/env bash
# rekeneiland --practice: the window opens on the play screen with a round from the data
# folder's history (here recorded by the headless host, with mistakes), and the launcher's
# "Practise" action is a valid desktop entry action that runs it.
# Usage: practice-test.sh PATH_TO_REKENEILAND PATH_TO_HEADLESS PATH_TO_DESKTOP_FILE
set -euo pipefail
program="$1"
headless="$2"
entry="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*"
  [[ -f "$work/out.txt" ]] && cat "$work/out.txt"
  exit 1
}

export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

"$headless" --data-dir "$work/data" --autoplay 1 --mistakes 0.5 >/dev/null
round="$("$headless" --data-dir "$work/data" --practice)"
first="$(sed -n 's/^practice: \([0-9]* [-+x:] [0-9]*\),.*/\1/p' <<<"$round")"
[[ -n "$first" ]] || fail "the headless host chose no round: $round"

printf 'wait 30\ndump %s\nquit\n' "$work/dump.json" >"$work/script.txt"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$program" --practice --size 320x480 --lang en \
  --data-dir "$work/data" --script "$work/script.txt" >"$work/out.txt" 2>&1 ||
  fail "rekeneiland --practice did not run its script"
grep -q '"type":"RekenTafelLayer"' "$work/dump.json" || fail "the round is not on the play screen"
grep -q "\"text\":\"$first = ?\"" "$work/dump.json" || fail "the first exercise is not $first"

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "$entry is not a valid desktop entry"
fi
grep -qx 'Actions=practise;' "$entry" || fail "no Practise action in $entry"
sed -n '/^\[Desktop Action practise\]/,/^\[/p' "$entry" | grep -qx 'Exec=rekeneiland --practice' ||
  fail "the Practise action does not run rekeneiland --practice"
echo "PASS: --practice opens the round the history chose; the Practise action is valid"
