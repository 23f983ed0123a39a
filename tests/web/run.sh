#!/usr/bin/env bash
# Builds the web host and its bundle for static hosts, and plays them in Debian's Chromium,
# headless, through Playwright (playwright-core from npm; it never downloads a browser), and
# compares its pictures with the native headless host's (build/headless/headless, or
# $REKEN_HEADLESS; built when missing).
# Screenshots of each step go to build-web/shots (or $REKEN_WEB_SHOTS). Leaves no server or
# browser running.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${REKEN_WEB_BUILD_DIR:-$root/build-web}"

# shellcheck source=browser-deps.sh
source "$here/browser-deps.sh"
browser_deps

# The bundle a static host gets (scripts/package-web), written beside the build.
REKEN_WEB_BUILD_DIR="$build" "$root/scripts/package-web" --out "$build/dist"

# The native headless host with GL draws the pictures the browser's are compared with.
headless="${REKEN_HEADLESS:-$root/build/headless/headless}"
if [[ ! -x "$headless" ]]; then
  "$root/scripts/install-deps"
  cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
  cmake --build "$root/build" --target headless -j "$(nproc)"
fi

# The report page of the fixture history, written by a test program of the native build.
fixture="${REKEN_REPORT_FIXTURE:-$root/build/tests/host/report_fixture_page}"
if [[ ! -x "$fixture" ]]; then
  "$root/scripts/install-deps"
  cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
  cmake --build "$root/build" --target report_fixture_page -j "$(nproc)"
fi

cd "$here"
playwright_modules
REKEN_WEB_SITE="$build/web/site" REKEN_WEB_BUNDLE="$build/dist/rekeneiland-web" \
  REKEN_WEB_SHOTS="${REKEN_WEB_SHOTS:-$build/shots}" REKEN_HEADLESS="$headless" \
  REKEN_REPORT_FIXTURE="$fixture" REKEN_REPORT_SHOTS="${REKEN_REPORT_SHOTS:-$build/shots/report}" node --test --test-concurrency=1 play.test.js screens.test.js images.test.js \
    sound.test.js storage.test.js report.test.js history.test.js practice.test.js pwa.test.js durable.test.js \
    hosts.test.js update.test.js lighthouse.test.js
