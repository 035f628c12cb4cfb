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
bar=$!
if [ -n "${pm_xvfb_pid:-}" ]; then
  # Nobody sees a virtual display: once the bar is painted, a picture of the
  # screen is written to build/screen.png and refreshed every few seconds.
  (
    probe="$build/tests/bin/pmprobe.exe"
    shot="$(winepath -w "$build/screen.png" 2>/dev/null)"
    [ -x "$probe" ] || [ -f "$probe" ] || exit 0
    wine "$probe" window PelmoraWndv10 60000 >/dev/null 2>&1 || exit 0
    sleep 2
    told=
    while kill -0 "$bar" 2>/dev/null; do
      if wine "$probe" screenshot "$shot" >/dev/null 2>&1 && [ -z "$told" ]; then
        echo "The bar runs on a virtual display: see $build/screen.png (refreshed every 5 seconds)."
        told=1
      fi
      sleep 5
    done
  ) &
fi
wait $bar || true
# Keep the display up until the user ends the session.
[ -n "$pm_xvfb_pid" ] && wait "$pm_xvfb_pid" || true
