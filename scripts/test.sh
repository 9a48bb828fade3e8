#!/usr/bin/env bash
# The one test command: installs what is missing, configures, builds and runs every test
# through CTest. An optional argument names the preset (default, asan, tsan).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-default}

scripts/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
ctest --preset "$preset"
