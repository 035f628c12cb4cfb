#!/bin/bash
# Benchmark, not a test (run by tools/bench.sh): how long the real
# pelmora.exe takes under this build's Wine with large files. Prints one line
# per measurement; the numbers include the start of a Wine process, so compare
# them with the first line.
#   PM_BENCH_ELEMENTS  elements of the large files (default 100000)
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/tools/build.sh" >/dev/null
. "$root/tools/wineenv.sh"
PM_FORCE_XVFB=1 pm_start_display
work="$(mktemp -d)"
trap 'pm_stop_all; rm -rf "$work"' EXIT
pm_prepare_prefix 0

elements="${PM_BENCH_ELEMENTS:-100000}"
probe="$build/tests/bin/pmprobe.exe"
win() { winepath -w "$1"; }
run() { "$build/winerun" "$@" </dev/null 2>/dev/null; }
now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f s", b - a }'; }

cp -r "$build/install" "$work/install"
exe="$(win "$work/install/pelmora.exe")"

# settings <folder> <filler items> [language]: a settings file with that many
# extra items.
settings() {
  mkdir -p "$1"
  python3 - "$1/settings.xml" "$2" "${3:-english}" <<'PY'
import sys
path, n, lang = sys.argv[1], int(sys.argv[2]), sys.argv[3]
with open(path, "w", newline="") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\r\n<config>\r\n  <settings>\r\n')
    f.write('    <item name="lang" value="%s"/>\r\n    <item name="trayIcon" value="0"/>\r\n' % lang)
    for i in range(n):
        f.write('    <item name="filler%d" value="%d"/>\r\n' % (i, i))
    f.write('  </settings>\r\n  <pelmora/>\r\n  <popups/>\r\n</config>\r\n')
PY
}

# measure <label> <settings folder>: start until the bar is shown, then close
# until the process has ended (the close saves the settings).
measure() {
  local t0 t1 t2 pid
  t0="$(now)"
  # The started program keeps the probe's output open: read it from a file.
  run "$probe" start "$exe" -config "$(win "$2")" >"$work/pid.txt"
  pid="$(sed -n 's/^pid=//p' "$work/pid.txt" | tr -d '\r')"
  run "$probe" window PelmoraWndv10 120000 >/dev/null || { echo "$1: no bar within 120 s"; return; }
  t1="$(now)"
  run "$probe" close PelmoraWndv10 >/dev/null
  run "$probe" wait "$pid" 120000 >/dev/null || echo "$1: the bar did not end within 120 s"
  t2="$(now)"
  echo "$1: start to bar $(seconds "$t0" "$t1"), close and save $(seconds "$t1" "$t2")"
}

settings "$work/small" 0
measure "settings file of a few elements" "$work/small"

settings "$work/large" "$elements"
measure "settings file of $elements elements" "$work/large"

# A language file with that many extra messages.
python3 - "$work/install/languages/english.xml" "$work/install/languages/large.xml" "$elements" <<'PY'
import sys
src, dst, n = sys.argv[1], sys.argv[2], int(sys.argv[3])
text = open(src, encoding="utf-8").read()
extra = "".join('    <msg id="filler%d" val="Filler text %d"/>\r\n' % (i, i) for i in range(n))
text = text.replace("</messages>", extra + "  </messages>", 1)
text = text.replace('name="English"', 'name="Large"', 1)
open(dst, "w", encoding="utf-8", newline="").write(text)
PY
settings "$work/language" 0 large
measure "language file of $elements elements" "$work/language"
