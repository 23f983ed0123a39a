#!/usr/bin/env bash
# Measures the bundle for static hosts in Debian's Chromium: bytes of a cold first visit per
# density, and the time to the first frame cold and warm (tests/web/bench.js). Prints figures.
#   tests/web/bench.sh [RUNS]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${REKEN_WEB_BUILD_DIR:-$root/build-web}"

# shellcheck source=browser-deps.sh
source "$here/browser-deps.sh"
browser_deps
REKEN_WEB_BUILD_DIR="$build" "$root/scripts/package-web" --out "$build/dist" >/dev/null

cd "$here"
playwright_modules
REKEN_WEB_BUNDLE="$build/dist/rekeneiland-web" node bench.js "${1:-5}"
