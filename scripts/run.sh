#!/usr/bin/env bash
# The one run command: installs what is missing, builds the program and starts it from the
# build tree, with its run-time data beside it. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target kelo-vantix drivesim
exec build/default/bin/kelo-vantix "$@"
