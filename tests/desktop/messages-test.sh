#!/usr/bin/env bash
# What the desktop host says to the person at the terminal, line for line: --version on standard
# output; an unknown --lang is one warning naming the game's languages; no sound device is one
# line of the host's own and none of ALSA's (SDL is pointed at an ALSA device that is not there).
# Usage: messages-test.sh PATH_TO_REKENEILAND
set -euo pipefail
program="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
failures=0
expect() { # what, wanted, got
  if [[ "$2" != "$3" ]]; then
    printf 'FAIL: %s\n--- wanted:\n%s\n--- got:\n%s\n' "$1" "$2" "$3"
    failures=$((failures + 1))
  fi
}

status=0
"$program" --version >"$work/out.txt" 2>"$work/err.txt" || status=$?
expect "--version's status" 0 "$status"
grep -qx 'rekeneiland [0-9][0-9.]*' "$work/out.txt" || expect "--version's line" "rekeneiland N.N.N" "$(cat "$work/out.txt")"
expect "--version on standard error" "" "$(cat "$work/err.txt")"

printf 'wait 5\nquit\n' >"$work/script.txt"
status=0
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=alsa AUDIODEV=hw:77 "$program" --lang xx \
  --data-dir "$work/data" --script "$work/script.txt" >"$work/out.txt" 2>"$work/err.txt" || status=$?
expect "the status of a run with an unknown language and no sound" 0 "$status"
expect "standard error with an unknown language and no sound device" \
  "rekeneiland: warning: --lang xx is not a language of the game (en, nl, es): playing in English
rekeneiland: no sound device: playing without sound" "$(cat "$work/err.txt")"

status=0
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$program" --lang nl_BE --data-dir "$work/data" \
  --script "$work/script.txt" >"$work/out.txt" 2>"$work/err.txt" || status=$?
expect "the status of a run in Dutch with sound" 0 "$status"
expect "standard error of a run in Dutch with sound" "" "$(cat "$work/err.txt")"

if ((failures > 0)); then
  exit 1
fi
echo "PASS: --version, an unknown language and a missing sound device each said in one line"
