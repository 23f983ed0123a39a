#!/usr/bin/env bash
# The Debian package as a player gets it: built by scripts/package-deb, checked by lintian (no
# error, no warning), unpacked into a temporary root with dpkg -x (no container, nothing installed
# on this machine), checked for its menu entry, icons, manual page, documents and dependencies,
# and its program run from there under a virtual X server: it finds the installed assets, not the
# source tree's, and plays by keyboard from the title into level 1. It has no maintainer scripts,
# so removing it takes away exactly the files it brought; the player's data folder stays.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${REKEN_DEB_BUILD_DIR:-$root/build-deb}"

# shellcheck source=../../scripts/lib/apt.sh
source "$root/scripts/lib/apt.sh"
apt_install tests/package desktop-file-utils lintian

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*"
  [[ -f "$work/out.txt" ]] && { echo "--- output:"; cat "$work/out.txt"; }
  exit 1
}

"$root/scripts/package-deb" --build-dir "$build" >"$work/out.txt" 2>&1 || fail "scripts/package-deb"
package="$(ls "$build"/rekeneiland_*.deb)"

# The package names, one a line, that Depends asks for (versions and alternatives aside).
depends="$(dpkg-deb --field "$package" Depends | tr ',|' '\n\n' | sed 's/(.*)//; s/ //g')"
for library in libsdl2-2.0-0 libsdl2-mixer-2.0-0 libgles2 libc6 libstdc++6; do
  grep -qx "$library" <<<"$depends" || fail "Depends does not name $library: $depends"
done

# Any error or warning fails (informational notes do not), and so does lintian failing to run.
if ! lintian --fail-on error,warning --no-tag-display-limit "$package" >"$work/lintian.txt" 2>&1; then
  cp "$work/lintian.txt" "$work/out.txt"
  fail "lintian finds errors or warnings"
fi
controls="$(dpkg-deb --ctrl-tarfile "$package" | tar -t | sed 's|^\./||' | grep . | sort | tr '\n' ' ')"
[[ "$controls" == "control md5sums " ]] || fail "control files beyond control and md5sums: $controls"
maintainer="$(dpkg-deb --field "$package" Maintainer)"
[[ "$maintainer" =~ ^[^\<]+\ \<[^@]+@[^@\>]+\.[^@\>]+\>$ ]] || fail "no real maintainer: '$maintainer'"

installed="$work/root"
dpkg -x "$package" "$installed"
usr="$installed/usr"
[[ -x "$usr/games/rekeneiland" ]] || fail "no program in /usr/games"
for document in share/doc/rekeneiland/copyright share/doc/rekeneiland/changelog.gz \
  share/man/man6/rekeneiland.6.gz; do
  [[ -s "$usr/$document" ]] || fail "no /usr/$document"
done
zcat "$usr/share/man/man6/rekeneiland.6.gz" | grep -q -- 'size' || fail "the manual page has no options"
[[ "$(zcat "$usr/share/doc/rekeneiland/changelog.gz" | head -n 1)" == \
  "rekeneiland ($(dpkg-deb --field "$package" Version)) "* ]] || fail "the changelog's version is not the package's"
desktop-file-validate "$usr/share/applications/rekeneiland.desktop" >"$work/out.txt" 2>&1 ||
  fail "the menu entry is not a valid desktop entry"
grep -qx 'Exec=rekeneiland' "$usr/share/applications/rekeneiland.desktop" || fail "no menu entry"
grep -qx 'Icon=rekeneiland' "$usr/share/applications/rekeneiland.desktop" || fail "no menu icon"
grep -qx 'Actions=practise;' "$usr/share/applications/rekeneiland.desktop" &&
  grep -qx 'Exec=rekeneiland --practice' "$usr/share/applications/rekeneiland.desktop" ||
  fail "no Practise action in the menu entry"
for size in 16 32 48 64 128 256; do
  [[ -s "$usr/share/icons/hicolor/${size}x$size/apps/rekeneiland.png" ]] || fail "no ${size}px icon"
done
[[ -s "$usr/share/rekeneiland/assets/hd/backeiland.png" ]] || fail "no assets"

printf '%s\n' 'wait 30' 'key Return' 'seconds 1.5' 'key Down' 'key Return' 'seconds 1.5' \
  "dump $work/dump.json" "screenshot $work/shot.png" 'quit' >"$work/script.txt"
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1024x768x24" \
  "$usr/games/rekeneiland" --size 320x480 --lang en --data-dir "$work/data" \
  --log "$work/log.txt" --script "$work/script.txt" >"$work/out.txt" 2>&1 ||
  fail "the installed program ended with status $?"
used="$(sed -n 's/.*Desktop: assets from //p' "$work/log.txt" | head -n 1)"
[[ -n "$used" && "$(realpath "$used")" == "$(realpath "$usr/share/rekeneiland/assets")" ]] ||
  fail "the installed program did not use the installed assets but '$used'"
grep -q '"type":"RekenTafelLayer"' "$work/dump.json" || fail "the keys did not reach level 1"
[[ -s "$work/shot.png" ]] || fail "no screenshot"
echo "PASS: $(basename "$package") is lintian-clean, unpacks with its menu entry, icons and assets; the installed program plays"
