#!/bin/sh
# Builds and runs the demo host; arguments go to it (see ./run.sh --help).
set -eu
cd "$(dirname "$0")"
tools/ensure_packages.sh
cmake --preset default >/dev/null
cmake --build --preset default --target demo_host >/dev/null
exec build/default/bin/demo_host "$@"
