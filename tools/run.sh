#!/bin/bash
# Set-up command 1: installs what is missing, builds, and starts the bar under
# Wine (on Xvfb when there is no display). Runs until Ctrl-C.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/deps.sh"
bash "$root/tools/build.sh"
. "$root/tools/wineenv.sh"
pm_start_display
trap pm_stop_all EXIT
pm_prepare_prefix 0
echo "Pelmora is running on display $DISPLAY (Ctrl-C ends it)."
wine "$build/install/pelmora.exe" "$@" &
wait $! || true
# Keep the display up until the user ends the session.
[ -n "$pm_xvfb_pid" ] && wait "$pm_xvfb_pid" || true
