#!/usr/bin/env bash
# The desktop host's real sound output, written by SDL's disk audio driver (no sound device, no X):
# from the title screen into level 2 (the keypad level), every answer wrong so the last one is too,
# and a spell in the background halfway. The mix must stay below full scale, the music must not
# click where it stops or starts, and the background must be silent until the foreground.
# Usage: run-sound-test.sh PATH_TO_REKENEILAND PATH_TO_MIX_CHECK [KEEP_MIX_AS]
set -euo pipefail
program="$1"
check="$2"
keep="${3:-}"

work="$(mktemp -d)"
pid=""
cleanup() {
  [[ -n "$pid" ]] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
data="$work/data"
mix="$work/mix.raw"
# s16 stereo at 44.1 kHz, as the backend opens the device.
bytes_per_frame=4
rate=44100

fail() {
  echo "FAIL: $*"
  echo "--- output of rekeneiland:"
  cat "$work/out.txt"
  exit 1
}

# The settings file as the game writes it (with its FNV-1a checksum line), level 2 unlocked.
fnv1a64() {
  local text="$1" hash=$((0xcbf29ce484222325)) i c
  for ((i = 0; i < ${#text}; i++)); do
    printf -v c '%d' "'${text:i:1}"
    hash=$(((hash ^ c) * 0x100000001b3))
  done
  printf '%016x' "$hash"
}
mkdir -p "$data"
body=$'unlocklevel=2\n'
printf '%s#checksum=%s\n' "$body" "$(fnv1a64 "$body")" >"$data/settings.txt"

# Waits until the host has written a dump: every command before it has run.
wait_for() {
  for _ in $(seq 600); do
    [[ -s "$1" ]] && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  fail "no $(basename "$1") from the script"
}

frames_written() {
  echo $(($(stat -c %s "$mix") / bytes_per_frame))
}

export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
mkfifo "$work/commands"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$mix" \
  "$program" --size 320x480 --lang nl --data-dir "$data" --script - \
  <"$work/commands" >"$work/out.txt" 2>&1 &
pid=$!
exec 3>"$work/commands"

# Title, start, the level selection, the tile of level 2.
printf 'wait 30\ntap 240 240\nseconds 1.5\ntap 160 350\nseconds 1.2\n' >&3
# 9 is no sum of level 2 (its results run from 1 to 5): every answer is wrong.
answer_wrong() {
  printf 'seconds 1\ntap 210 120\nwait 2\ntap 210 70\n' >&3
}
for _ in 1 2 3 4 5; do
  answer_wrong
done
# Right after the fifth answer the wrong-answer sound and the fresh music play: leave for a while.
printf 'wait 6\nbackground\ndump %s\n' "$work/background.json" >&3
wait_for "$work/background.json"
background_from=$(frames_written)
sleep 1
background_to=$(frames_written)
printf 'foreground\ndump %s\n' "$work/foreground.json" >&3
wait_for "$work/foreground.json"
for _ in 6 7 8 9 10; do
  answer_wrong
done
# The completion: the last wrong answer's sound and the two cheering sounds start together.
printf 'seconds 3\ndump %s\nquit\n' "$work/end.json" >&3
exec 3>&-
status=0
wait "$pid" || status=$?
pid=""
[[ $status -eq 0 ]] || fail "exit status $status, expected 0"
grep -q '"type":"RekenTafelLayer"' "$work/end.json" || fail "the level did not run to its end"
[[ -n "$keep" ]] && cp "$mix" "$keep"

# A buffer or two mixed before the pause may still reach the file after it.
margin=$((rate / 10))
# Below -1.5 dBFS: the levels leave headroom, so the limiter (at -1 dBFS) has nothing to do here.
"$check" "$mix" --rate "$rate" --peak-below -1.5 --no-clicks \
  --silent $((background_from + margin)) "$background_to" \
  --sounding $((background_to + margin)) $((background_to + rate)) ||
  fail "the mix (above) is not as a parent should hear it"
echo "PASS: the level's sound stays below full scale, without clicks, and silent in the background"
