# Sourced by the scripts that install Debian packages.
#   apt_install WHO PACKAGE...   installs the packages that are missing (as root), or prints the
#                                command to run and fails (as anyone else)
# Another install running at the same time holds the package manager's lock: apt waits for it
# (up to APT_LOCK_WAIT seconds, default 15 minutes) instead of failing.

apt_missing() {
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      echo "$p"
    fi
  done
}

apt_install() {
  local who="$1"
  shift
  local missing
  mapfile -t missing < <(apt_missing "$@")
  ((${#missing[@]} == 0)) && return 0
  if [[ $(id -u) -ne 0 ]]; then
    echo "$who: missing packages. Run as root:" >&2
    echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
    return 1
  fi
  echo "$who: installing ${missing[*]}"
  local wait="${APT_LOCK_WAIT:-900}"
  local lock=(-o "DPkg::Lock::Timeout=$wait")
  export DEBIAN_FRONTEND=noninteractive
  apt_with_lock "$wait" apt-get "${lock[@]}" update -q
  apt_with_lock "$wait" apt-get "${lock[@]}" install -y -q "${missing[@]}"
}

# Runs an apt command again while it fails only because another one holds a lock (apt-get update
# does not wait on the lists lock by itself).
apt_with_lock() {
  local wait="$1"
  shift
  local deadline=$((SECONDS + wait)) log status
  log="$(mktemp)"
  while true; do
    status=0
    "$@" 2> >(tee "$log" >&2) || status=$?
    wait
    if ((status == 0)); then
      rm -f "$log"
      return 0
    fi
    if ! grep -q "Could not get lock\|Unable to lock" "$log" || ((SECONDS >= deadline)); then
      rm -f "$log"
      return "$status"
    fi
    echo "apt: waiting for another install to finish" >&2
    sleep 5
  done
}
