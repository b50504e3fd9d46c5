#!/bin/sh
# Builds everything and runs the whole test suite (default preset).
# ./test.sh sanitize   runs it under AddressSanitizer and UndefinedBehaviorSanitizer instead;
# ./test.sh release-gcc, release-clang or no-display (both display drivers off)
# under the other presets of CMakePresets.json.
set -eu
cd "$(dirname "$0")"
preset=${1:-default}
tools/ensure_packages.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
