#!/bin/sh
# Builds and runs the demo host; arguments go to it (see ./run.sh --help).
# It runs in the caller's working directory, so relative paths mean what the
# caller typed.  Missing Debian packages are installed first, saying so.  The
# build says nothing when it succeeds; when it fails, the end of its output is
# shown with the path of the whole log.
set -eu
root=$(cd "$(dirname "$0")" && pwd)
"$root/tools/ensure_packages.sh" >&2
log="$root/build/run.log"
mkdir -p "$root/build"
if ! (
    cd "$root"
    cmake --preset default
    cmake --build --preset default --target demo_host
) >"$log" 2>&1; then
    echo "run.sh: the build failed; its last lines (the whole log: $log):" >&2
    tail -n 40 "$log" >&2
    exit 1
fi
exec "$root/build/default/bin/demo_host" "$@"
