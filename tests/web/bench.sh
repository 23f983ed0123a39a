#!/usr/bin/env bash
# Measures the bundle for static hosts in Debian's Chromium: bytes of a cold first visit per
# density, and the time to the first frame cold and warm (tests/web/bench.js). Prints figures.
#   tests/web/bench.sh [RUNS]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${REKEN_WEB_BUILD_DIR:-$root/build-web}"

# shellcheck source=../../scripts/lib/apt.sh
source "$root/scripts/lib/apt.sh"
if ! command -v chromium >/dev/null 2>&1 && [[ -z "${CHROMIUM:-}" ]]; then
  apt_install tests/web chromium
fi
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  apt_install tests/web nodejs npm
fi
REKEN_WEB_BUILD_DIR="$build" "$root/scripts/package-web" --out "$build/dist" >/dev/null

cd "$here"
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
if [[ ! -d node_modules/playwright-core ]] || [[ package-lock.json -nt node_modules/.package-lock.json ]]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
REKEN_WEB_BUNDLE="$build/dist/rekeneiland-web" node bench.js "${1:-5}"
