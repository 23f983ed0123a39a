# Sourced by the scripts that drive Debian's Chromium through Playwright (tests/web/run.sh,
# tests/web/bench.sh): installs chromium, node and npm when missing, and playwright-core from the
# lock file (it never downloads a browser of its own).
# shellcheck source=../../scripts/lib/apt.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/apt.sh"

browser_deps() {
  if ! command -v chromium >/dev/null 2>&1 && [[ -z "${CHROMIUM:-}" ]]; then
    apt_install tests/web chromium
  fi
  if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    apt_install tests/web nodejs npm
  fi
}

# In the folder of package.json.
playwright_modules() {
  export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
  if [[ ! -d node_modules/playwright-core ]] || [[ package-lock.json -nt node_modules/.package-lock.json ]]; then
    npm ci --no-audit --no-fund --loglevel=error
  fi
}
