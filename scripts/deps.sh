#!/usr/bin/env bash
# Installs the Debian packages that are missing: those named as arguments
# (--list FILE: those listed in FILE), or without arguments those listed in
# scripts/packages/*.txt, which build and test the tree (the lists in the
# folders below, such as release/, serve one script or step each). Needs root
# (or sudo) when anything is missing; exits non-zero when the install fails.
# Other apt runs on the machine are waited for (up to APT_LOCK_TIMEOUT
# seconds, default 600), not taken for a failure.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# The package names in the lists given, one or more a line, "#" a comment.
names_in() { cat "$@" | sed 's/#.*//' | tr -s ' \t' '\n' | sed '/^$/d' | sort -u; }
wanted=()
if [ $# -eq 0 ]; then
  mapfile -t wanted < <(names_in "$here"/packages/*.txt)
fi
while [ $# -gt 0 ]; do
  if [ "$1" = --list ]; then
    [ -f "${2:-}" ] || { echo "deps: no list ${2:-} (--list FILE)" >&2; exit 2; }
    mapfile -t -O ${#wanted[@]} wanted < <(names_in "$2")
    shift 2
  else
    wanted+=("$1")
    shift
  fi
done
missing=()
for pkg in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
[ ${#missing[@]} -gt 0 ] || exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
timeout=${APT_LOCK_TIMEOUT:-600}
lock=(-o "DPkg::Lock::Timeout=$timeout")
echo "Installing: ${missing[*]}"

# "apt-get update" does not wait for the lock of the package lists as
# "apt-get install" waits for dpkg's: it is tried again while another
# update holds it.
waited=0
while ! errors=$($sudo apt-get update -qq "${lock[@]}" 2>&1 >/dev/null); do
  if ! grep -q "Could not get lock" <<<"$errors" || [ "$waited" -ge "$timeout" ]; then
    printf '%s\n' "$errors" >&2
    echo "deps: apt-get update failed" >&2
    exit 1
  fi
  sleep 5
  waited=$((waited + 5))
done
[ -z "$errors" ] || printf '%s\n' "$errors" >&2

if ! DEBIAN_FRONTEND=noninteractive $sudo apt-get install "${lock[@]}" -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null; then
  echo "deps: could not install ${missing[*]}" >&2
  exit 1
fi
