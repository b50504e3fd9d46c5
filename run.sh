#!/bin/sh
# Builds and runs the demo host; arguments go to it (see ./run.sh --help).
# It runs in the caller's working directory, so relative paths mean what the
# caller typed.
set -eu
root=$(cd "$(dirname "$0")" && pwd)
(
    cd "$root"
    tools/ensure_packages.sh
    cmake --preset default >/dev/null
    cmake --build --preset default --target demo_host >/dev/null
)
exec "$root/build/default/bin/demo_host" "$@"
