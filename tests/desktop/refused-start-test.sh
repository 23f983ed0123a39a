#!/usr/bin/env bash
# The desktop host refuses what it cannot do before any window opens: one line naming the cause
# and a failing exit status, for each case of the table below.
# Usage: refused-start-test.sh PATH_TO_REKENEILAND
set -euo pipefail
program="$1"
work="$(mktemp -d)"
trap 'chattr -i "$work/locked" 2>/dev/null || true; rm -rf "$work"' EXIT
echo "not a folder" >"$work/file"
mkdir "$work/folder" "$work/locked"
chmod 555 "$work/locked"
# As root permission bits do not stop a write; an immutable folder does.
if [[ $(id -u) -eq 0 ]] && ! chattr +i "$work/locked" 2>/dev/null; then
  locked_case=""
else
  locked_case="--data-dir $work/locked|1|cannot write in the data folder $work/locked"
fi

# A data folder with two children, made by the program itself.
for name in Anna Bram; do
  "$program" --data-dir "$work/family" --add-child "$name" >/dev/null
done
[[ "$("$program" --data-dir "$work/family" --children)" == $'Anna\nBram' ]] ||
  { echo "FAIL: --children does not list Anna and Bram"; exit 1; }

failures=0
check() {
  local arguments="$1" status="$2" cause="$3" got=0
  # shellcheck disable=SC2086
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$program" $arguments \
    >"$work/out.txt" 2>"$work/err.txt" </dev/null || got=$?
  local lines
  lines="$(grep -c . "$work/err.txt" || true)"
  if [[ $got -ne $status ]] || ! grep -qF -- "$cause" "$work/err.txt"; then
    echo "FAIL: '$arguments' gave status $got (wanted $status) and said:"
    cat "$work/err.txt"
    failures=$((failures + 1))
  elif [[ $status -eq 1 && $lines -ne 1 ]]; then
    echo "FAIL: '$arguments' said more than one line:"
    cat "$work/err.txt"
    failures=$((failures + 1))
  fi
}

while IFS='|' read -r arguments status cause; do
  [[ -n "$arguments" ]] && check "$arguments" "$status" "$cause"
done <<CASES
--data-dir $work/file --script $work/file|1|the data folder $work/file is not a folder
--data-dir /dev/null|1|the data folder /dev/null is not a folder
--data-dir /proc/self|1|the data folder /proc/self is on a system filesystem
--data-dir /proc/rekeneiland|1|cannot make the data folder /proc/rekeneiland
$locked_case
--assets $work/folder --data-dir $work/data|1|no assets folder at $work/folder
--lang --data-dir $work/data|2|--lang needs a value
--size 640x480x2|2|--size takes a window size WxH from 160x240 up to the largest display's size
--size 1x1|2|from 160x240 up to the largest display's size (e.g. 480x720), not '1x1'
--size 99999x99999|2|up to the largest display's size (e.g. 480x720), not '99999x99999'
--size 10000x10000 --data-dir $work/data|1|here at most
--size|2|--size needs a value
--script $work/folder --data-dir $work/data|2|cannot read the script $work/folder: it is a folder
--script $work/missing.txt --data-dir $work/data|2|cannot read the script $work/missing.txt
--log $work/folder --data-dir $work/data|1|cannot write the log file $work/folder
--bogus|2|unknown option --bogus
--data-dir $work/family --child Zoe|2|rekeneiland: there is no child named Zoe
--data-dir $work/family --add-child a/b|2|rekeneiland: a name cannot hold a slash
--data-dir $work/family --add-child bram|2|rekeneiland: there is already a child named Bram
--data-dir $work/family --children --child Anna|2|go alone, one a run
CASES

if ((failures > 0)); then
  exit 1
fi
echo "PASS: every refused start said why and failed"
