#!/usr/bin/env bash
# The desktop host in a window under a virtual X server, with the dummy sound driver: it starts,
# runs a script (frames, a tap, a trip to the background and back, a dump and a screenshot),
# quits with status 0, and has written its settings file on the way out.
# Usage: run-script-test.sh PATH_TO_REKENEILAND
set -euo pipefail
program="$1"

if ! command -v xvfb-run >/dev/null; then
  echo "SKIP: xvfb-run is not installed (package xvfb)"
  exit 77
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
data="$work/data"

cat >"$work/script.txt" <<SCRIPT
wait 30
tap 160 240
wait 10
background
foreground
wait 5
dump $work/dump.json
screenshot $work/shot.png
quit
SCRIPT

status=0
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1024x768x24" \
  "$program" --size 320x480 --lang nl --data-dir "$data" --script "$work/script.txt" \
  >"$work/out.txt" 2>&1 || status=$?

fail() {
  echo "FAIL: $*"
  echo "--- output of rekeneiland:"
  cat "$work/out.txt"
  exit 1
}

[[ $status -eq 0 ]] || fail "exit status $status, expected 0"
[[ -s "$data/settings.txt" ]] || fail "no settings file written to $data/settings.txt"
grep -q '^#checksum=' "$data/settings.txt" || fail "the settings file is incomplete"
grep -q '"type"' "$work/dump.json" || fail "the scene dump is missing or empty"
# PNG signature, and the window's size in the header: 320 x 480.
[[ "$(head -c 8 "$work/shot.png" | od -An -tx1 | tr -d ' \n')" == "89504e470d0a1a0a" ]] ||
  fail "the screenshot is not a PNG"
[[ "$(od -An -j16 -N8 -tx1 "$work/shot.png" | tr -d ' \n')" == "00000140000001e0" ]] ||
  fail "the screenshot is not 320 x 480"
echo "PASS: started, ran the script, quit with 0 and saved to $data"
