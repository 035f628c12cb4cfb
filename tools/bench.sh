#!/bin/bash
# Benchmark, not a test: the bar side by side with a bare Win32 window (one
# class, one 160 x 1024 tool window at the right edge, painted once), run by
# run in turn under the same warm Wine (one wineserver kept running), each
# started as a new user would (no settings yet), then once more with a
# settings folder of 20 panels of the tile test plug-in (staged in the
# benchmark's own folder, build/bench, never in the installation). For each
# figure it prints min/median/max of both programs and of the paired ratios
# bar/bare, and the machine's load average.
#   PM_BENCH_RUNS=5 PM_BENCH_IDLE_S=30 bash tools/bench.sh
# PM_BENCH_PANELS sets the number of panels (0 leaves that series out);
# PM_BENCH_LARGE=0 leaves out the large files.
# PM_BENCH_INSTALL names another installation folder of the bar to measure
# (an older build, say); the default is this build's build/install.
# Builds what it needs and installs what is missing (python3-xlib) first. It
# uses a Wine prefix and a display of its own (build/benchprefix, Xvfb).
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${PM_BENCH_RUNS:-5}"
idle_s="${PM_BENCH_IDLE_S:-30}"
settle_s="${PM_BENCH_SETTLE_S:-3}"
panels="${PM_BENCH_PANELS:-20}"

bash "$root/tools/deps.sh"
if ! /usr/bin/python3 -c "import Xlib" 2>/dev/null; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends python3-xlib >/dev/null
fi
bash "$root/tools/build.sh" >/dev/null
. "$root/tools/wineenv.sh"
export WINEPREFIX="$build/benchprefix"
PM_FORCE_XVFB=1 pm_start_display
trap pm_stop_all EXIT
pm_prepare_prefix 0

results="$(mktemp)"
bar_exe="${PM_BENCH_INSTALL:-$build/install}/pelmora.exe"
bare_exe="$build/tests/bin/pmbare.exe"
repaint_exe="$build/tests/bin/pmrepaint.exe"
bench="$build/bench"
appdata="$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')")"
pid=""
series="empty layout"
extra=()  # the bar's command line arguments in the current series

# Each measurement appends "series<TAB>figure<TAB>program<TAB>value" to the results.
record() { printf '%s\t%s\t%s\t%s\n' "$series" "$1" "$2" "$3" >>"$results"; }

# The Wine process of this prefix running the program file.
find_process() {
  local name="${1:0:15}" p
  for p in $(pgrep -x "$name"); do
    { tr '\0' '\n' <"/proc/$p/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && { echo "$p"; return; }
  done
}

# Start until painted: the program's X window mapped and its pixels no longer black.
measure_start() {
  local program="$1" exe="$2" out args=()
  [ "$program" = bar ] && args=("${extra[@]}")
  out="$(/usr/bin/python3 "$root/tools/bench_paint.py" "$(basename "$exe")" wine "$exe" "${args[@]}")"
  record "start until painted (ms)" "$program" "${out#start_ms=}"
  pid="$(find_process "$(basename "$exe")")"
}

# Run time (from the scheduler, in ns) and voluntary context switches of all
# threads of the process, summed.
cpu_and_wakeups() {
  local ns=0 sw=0 t v
  for t in /proc/"$pid"/task/*; do
    { read -r v _ <"$t/schedstat"; } 2>/dev/null && ns=$((ns + v))
    v="$(awk '/^voluntary_ctxt_switches/ {print $2}' "$t/status" 2>/dev/null)"
    sw=$((sw + ${v:-0}))
  done
  echo "$ns $sw"
}

# Idle CPU (ms per s) and wake-ups per second over the idle time, the pointer
# away from the bar (the paint watcher moved it).
measure_idle() {
  local program="$1" ns0 sw0 ns1 sw1
  sleep "$settle_s"
  read -r ns0 sw0 < <(cpu_and_wakeups)
  sleep "$idle_s"
  read -r ns1 sw1 < <(cpu_and_wakeups)
  record "idle CPU (ms/s)" "$program" "$(awk -v d=$((ns1 - ns0)) -v s="$idle_s" 'BEGIN {printf "%.3f", d / 1e6 / s}')"
  record "idle wake-ups (1/s)" "$program" "$(awk -v d=$((sw1 - sw0)) -v s="$idle_s" 'BEGIN {printf "%.2f", d / s}')"
}

measure_peak_memory() {
  local program="$1"
  record "peak resident memory (MB)" "$program" \
    "$(awk '/^VmHWM/ {printf "%.1f", $2 / 1024}' "/proc/$pid/status")"
}

# One full repaint: the window and all its children invalidated and painted at
# once from another process (the median of 20 in a row).
measure_repaint() {
  local program="$1" class="$2" out
  out="$(wine "$repaint_exe" "$class" 20 2>/dev/null | tr -d '\r')"
  case "$out" in repaint_ms=*) record "one full repaint (ms)" "$program" "${out#repaint_ms=}" ;; esac
}

# Closes the program's window and waits for its end (killed after 20 s).
stop_program() {
  local class="$1" i
  WINEPATH="Z:$(echo "$build/install" | tr / '\\')" wine "$build/tests/bin/pmprobe.exe" close "$class" \
    >/dev/null 2>&1 || true
  for i in $(seq 200); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null || true
}

run_once() {
  local program="$1" exe="$2" class="$3"
  rm -rf "$appdata/Pelmora"
  if [ "${#extra[@]}" -gt 0 ]; then
    rm -rf "$bench/profile"
    cp -r "$bench/template" "$bench/profile"
  fi
  measure_start "$program" "$exe"
  [ -n "$pid" ] || { echo "bench: no process of $exe found" >&2; exit 1; }
  measure_idle "$program"
  measure_peak_memory "$program"
  measure_repaint "$program" "$class"
  stop_program "$class"
}

# A settings folder with the given number of panels of the tile test plug-in,
# the plug-in in the folder's own "plugins" folder.
make_panels_template() {
  local count="$1" dir="$bench/template" i classes=(redpanel greenpanel bluepanel)
  rm -rf "$dir"
  mkdir -p "$dir/plugins/tiles"
  cp "$build/tests/bin/pmtile_plugin.dll" "$dir/plugins/tiles/tiles.dll"
  echo "<plugin compatible='75' path='tiles.dll' register='redpanel;greenpanel;bluepanel'/>" \
    >"$dir/plugins/tiles/tiles.pmplugin"
  {
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<config><settings/><pelmora>'
    for i in $(seq 0 $((count - 1))); do printf '<panel class="%s"/>' "${classes[$((i % 3))]}"; done
    printf '</pelmora></config>\n'
  } >"$dir/settings.xml"
}

# All runs of one series, the two programs in turn.
run_series() {
  local run order program
  for run in $(seq "$runs"); do
    # The order alternates, so that neither program always runs first.
    if [ $((run % 2)) = 1 ]; then order="bar bare"; else order="bare bar"; fi
    for program in $order; do
      if [ "$program" = bar ]; then run_once bar "$bar_exe" PelmoraWndv10; else run_once bare "$bare_exe" PelmoraBareWindow; fi
    done
    echo "$series: run $run of $runs done (load $(cut -d' ' -f1 /proc/loadavg))" >&2
  done
}

# Warm-up: one start of each, not counted.
for warm in "$bar_exe PelmoraWndv10" "$bare_exe PelmoraBareWindow"; do
  set -- $warm
  /usr/bin/python3 "$root/tools/bench_paint.py" "$(basename "$1")" wine "$1" >/dev/null
  pid="$(find_process "$(basename "$1")")"
  stop_program "$2"
done

load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
run_series
if [ "$panels" -gt 0 ]; then
  make_panels_template "$panels"
  series="$panels panels"
  extra=(-config "$(winepath -w "$bench/profile")")
  run_series
  extra=()
fi

echo "Pelmora against a bare window, $runs runs each, idle over $idle_s s (min / median / max)."
echo "Load average (1, 5, 15 min): $load_before at the start, $(cut -d' ' -f1-3 /proc/loadavg) at the end."
/usr/bin/python3 - "$results" <<'PY'
import statistics, sys
rows = [l.rstrip("\n").split("\t") for l in open(sys.argv[1]) if l.strip()]
def span(v):
    return "%g / %g / %g" % (min(v), statistics.median(v), max(v)) if v else "-"
for s in dict.fromkeys(r[0] for r in rows):
    print("%s:" % s)
    for f in dict.fromkeys(r[1] for r in rows if r[0] == s):
        bar = [float(r[3]) for r in rows if r[0] == s and r[1] == f and r[2] == "bar"]
        bare = [float(r[3]) for r in rows if r[0] == s and r[1] == f and r[2] == "bare"]
        ratios = [round(a / b, 2) for a, b in zip(bar, bare) if b > 0]
        print("  %-27s bar %-26s bare %-26s ratio %s" % (f, span(bar), span(bare), span(ratios)))
PY
rm -f "$results"
if [ "${PM_BENCH_LARGE:-1}" != 0 ]; then
  echo "Large files (a settings file and a language file of ${PM_BENCH_ELEMENTS:-100000} elements):"
  bash "$root/tools/bench_large_files.sh"
fi
