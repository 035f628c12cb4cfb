#!/bin/bash
# Set-up command 2: installs what is missing, builds, and runs every test
# (CTest, each GoogleTest binary under Wine, on one Xvfb server).
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/deps.sh"
bash "$root/tools/build.sh"
. "$root/tools/wineenv.sh"
PM_FORCE_XVFB=1 pm_start_display
trap pm_stop_all EXIT
pm_prepare_prefix 1
cd "$build"
ctest --output-on-failure -j"${PM_TEST_JOBS:-$(nproc)}" --timeout 300 "$@"
