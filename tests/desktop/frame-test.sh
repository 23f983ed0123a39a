#!/usr/bin/env bash
# The game's 2:3 frame in windows of other shapes (SDL's offscreen video, no display needed):
# the frame's height picks the art (a tall narrow window gets "sd" although it is 700 high), and
# the window's picture has sea-coloured bands beside the frame and the game inside it.
# Usage: frame-test.sh PATH_TO_REKENEILAND
set -euo pipefail
program="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
failures=0

while read -r size art; do
  printf 'wait 5\nscreenshot %s\nquit\n' "$work/$size.png" >"$work/script.txt"
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$program" --size "$size" --data-dir "$work/data" \
    --script "$work/script.txt" --log "$work/log.txt" >/dev/null 2>&1 ||
    { echo "FAIL: the $size window ended with status $?"; failures=$((failures + 1)); continue; }
  if ! grep -qx "$art" "$work/log.txt"; then
    echo "FAIL: a $size window did not pick the $art art"
    failures=$((failures + 1))
  fi
done <<SIZES
480x720 HD
900x500 HD
200x700 SD
360x240 SD
SIZES

# Pixels of the 900 x 500 picture: its frame is 333 x 500 from x = 283.
python3 - "$work/900x500.png" <<'PYTHON' || failures=$((failures + 1))
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
width, height = struct.unpack(">II", data[16:24])
chunks, at = b"", 8
while at < len(data):
    length, kind = struct.unpack(">I4s", data[at:at + 8])
    if kind == b"IDAT":
        chunks += data[at + 8:at + 8 + length]
    at += 12 + length
raw = zlib.decompress(chunks)
stride = width * 4
rows, previous = [], bytearray(stride)
for y in range(height):
    kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        left = line[i - 4] if i >= 4 else 0
        up, corner = previous[i], previous[i - 4] if i >= 4 else 0
        if kind == 1: line[i] = (line[i] + left) & 255
        elif kind == 2: line[i] = (line[i] + up) & 255
        elif kind == 3: line[i] = (line[i] + (left + up) // 2) & 255
        elif kind == 4:
            p = left + up - corner
            pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
            line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
    rows.append(line)
    previous = line
pixel = lambda x, y: tuple(rows[y][x * 4:x * 4 + 3])
band = (0x0a, 0x8f, 0xb0)
checks = [((0, 0), True), ((282, 250), True), ((616, 250), True), ((899, 499), True),
          ((283, 250), False), ((615, 250), False), ((450, 10), False)]
failed = [f"({x}, {y}) is {pixel(x, y)}" for (x, y), on_band in checks
          if (max(abs(a - b) for a, b in zip(pixel(x, y), band)) <= 2) != on_band]
if (width, height) != (900, 500) or failed:
    print(f"FAIL: the {width}x{height} picture's bands: band colour {band} expected only beside "
          f"the frame; " + "; ".join(failed))
    sys.exit(1)
PYTHON

if ((failures > 0)); then
  exit 1
fi
echo "PASS: the frame keeps its shape, picks its art by its own height and has sea bands beside it"
