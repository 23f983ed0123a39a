#!/usr/bin/env bash
# The window's size and full-screen state under a virtual X server (1024 x 768): remembered in
# window.txt in the data folder when the program ends, used at the next start unless --size is
# given, shrunk to fit the screen when it was larger, and full screen when it was left so.
# Usage: run-window-state-test.sh PATH_TO_REKENEILAND
set -euo pipefail
program="$1"

if ! command -v xvfb-run >/dev/null; then
  echo "SKIP: xvfb-run is not installed (package xvfb)"
  exit 77
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
data="$work/data"
mkdir -p "$data"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

fail() {
  echo "FAIL: $*"
  echo "--- output of rekeneiland:"
  cat "$work/out.txt"
  exit 1
}

# Runs a few frames and a screenshot; prints the picture's size as WxH.
run() {
  printf 'wait 10\nscreenshot %s\nquit\n' "$work/shot.png" >"$work/script.txt"
  SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1024x768x24" \
    "$program" --lang en --data-dir "$data" --script "$work/script.txt" "$@" >"$work/out.txt" 2>&1 ||
    fail "exit status $? for $*"
  local header
  header="$(od -An -j16 -N8 -tu1 "$work/shot.png" | tr -s ' ' | sed 's/^ //')"
  read -r w1 w2 w3 w4 h1 h2 h3 h4 <<<"$header"
  echo "$(((w1 << 24) + (w2 << 16) + (w3 << 8) + w4))x$(((h1 << 24) + (h2 << 16) + (h3 << 8) + h4))"
}

expect() {
  [[ "$1" == "$2" ]] || fail "$3: got $1, expected $2"
}

expect "$(run --size 400x600)" 400x600 "--size"
expect "$(cat "$data/window.txt")" $'width=400\nheight=600\nfullscreen=0' "the state kept on the way out"
[[ -s "$data/settings.txt" ]] || fail "no progress file beside it"
grep -q 'width' "$data/settings.txt" && fail "the window's size went into the progress file"

expect "$(run)" 400x600 "the remembered size at the next start"
expect "$(run --size 320x480)" 320x480 "--size before the remembered size"

printf 'width=3000\nheight=4500\nfullscreen=0\n' >"$data/window.txt"
size="$(run)"
[[ "$size" == 512x768 ]] || [[ "$size" == *x7[0-6][0-9] ]] || fail "a window larger than the screen: $size"

printf 'width=500\nheight=750\nfullscreen=1\n' >"$data/window.txt"
expect "$(run)" 1024x768 "full screen as left"
expect "$(cat "$data/window.txt")" $'width=500\nheight=750\nfullscreen=1' \
  "full screen keeps the window's own size for later"

printf 'width=abc\n' >"$data/window.txt"
expect "$(run)" 480x720 "a broken file: the default size"
echo "PASS: the window's size and full-screen state are remembered, restored and fitted"
