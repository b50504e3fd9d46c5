#!/bin/sh
# Installs the Debian packages listed in .ci/packages that are missing.
# As root it uses apt-get; otherwise it prints the command to run and fails.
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
apt-get install -y -q --no-install-recommends $missing ||
    { apt-get update -q && apt-get install -y -q --no-install-recommends $missing; }
