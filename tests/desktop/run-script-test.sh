#!/usr/bin/env bash
# The desktop host in a window under a virtual X server, with the dummy sound driver: it starts,
# runs script commands (frames, a tap, a dump, a screenshot), quits with status 0, and writes its
# settings file on the way out. The commands come through a pipe, so the settings files can be
# removed while the game still runs: whatever is there afterwards was written when it quit.
# Usage: run-script-test.sh PATH_TO_REKENEILAND
set -euo pipefail
program="$1"

if ! command -v xvfb-run >/dev/null; then
  echo "SKIP: xvfb-run is not installed (package xvfb)"
  exit 77
fi

work="$(mktemp -d)"
pid=""
cleanup() {
  [[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
data="$work/data"

fail() {
  echo "FAIL: $*"
  echo "--- output of rekeneiland:"
  cat "$work/out.txt"
  exit 1
}

# Under AddressSanitizer: D-Bus and the GL driver (unloaded by then, so unnamed) leave a few
# allocations behind at exit that LeakSanitizer would report as ours.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

mkfifo "$work/commands"
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1024x768x24" \
  "$program" --size 320x480 --lang nl --data-dir "$data" --script - \
  <"$work/commands" >"$work/out.txt" 2>&1 &
pid=$!
exec 3>"$work/commands"
printf 'wait 30\ntap 160 240\nwait 10\ndump %s\n' "$work/dump.json" >&3

for _ in $(seq 600); do
  [[ -s "$work/dump.json" ]] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
[[ -s "$work/dump.json" ]] || fail "no scene dump after the first commands"
rm -f "$data"/settings.txt*

printf 'screenshot %s\nquit\n' "$work/shot.png" >&3
exec 3>&-
status=0
wait "$pid" || status=$?
pid=""

[[ $status -eq 0 ]] || fail "exit status $status, expected 0"
[[ -s "$data/settings.txt" ]] || fail "no settings file written on the way out ($data/settings.txt)"
grep -q '^#checksum=' "$data/settings.txt" || fail "the settings file is incomplete"
grep -q '"type"' "$work/dump.json" || fail "the scene dump holds no nodes"
# PNG signature, and the window's size in the header: 320 x 480.
[[ "$(head -c 8 "$work/shot.png" | od -An -tx1 | tr -d ' \n')" == "89504e470d0a1a0a" ]] ||
  fail "the screenshot is not a PNG"
[[ "$(od -An -j16 -N8 -tx1 "$work/shot.png" | tr -d ' \n')" == "00000140000001e0" ]] ||
  fail "the screenshot is not 320 x 480"
echo "PASS: started, ran the script, quit with status 0 and saved to $data on the way out"
