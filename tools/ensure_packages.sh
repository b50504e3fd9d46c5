#!/bin/sh
# Installs the Debian packages listed in .ci/packages that are missing.
# As root it uses apt-get; otherwise it prints the command to run and fails.
# When another installer holds the dpkg lock it waits for it, saying so, up to
# ENSURE_PACKAGES_WAIT seconds (300), and fails after that.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
wanted=$(grep -v '^#' "$root/.ci/packages" | tr '\n' ' ')
missing=""
for p in $wanted; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    case "$status" in *" installed") ;; *) missing="$missing $p" ;; esac
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
    echo "missing Debian packages:$missing" >&2
    echo "install them with: sudo apt-get install -y$missing" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
wait=${ENSURE_PACKAGES_WAIT:-300}
holder=$(lslocks -n -o PID,COMMAND,PATH 2>/dev/null | awk '$3 ~ "^/var/lib/(dpkg/lock|apt/lists/lock)" { print $2 " (pid " $1 ")"; exit }' || true)
if [ -n "$holder" ]; then
    echo "ensure_packages: $holder holds the package lock; waiting up to ${wait} s for it to install:$missing" >&2
fi
lock="-o DPkg::Lock::Timeout=$wait"
apt-get $lock install -y -q --no-install-recommends $missing ||
    { apt-get $lock update -q && apt-get $lock install -y -q --no-install-recommends $missing; } || {
    echo "ensure_packages: could not install:$missing (a package lock held for over ${wait} s, or see above)" >&2
    exit 1
}
