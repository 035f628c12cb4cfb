#!/bin/bash
# Sourced by run.sh and test.sh: a display (Xvfb when none is set), the build's
# own 32-bit Wine prefix with pinned locale and Windows version, one wineserver.
build="${PM_BUILD_DIR:-$root/build}"
export WINEPREFIX="$build/wineprefix"
export WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mshtml=" LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC
pm_xvfb_pid=""

pm_start_display() {
  if [ -n "${DISPLAY:-}" ] && [ "${PM_FORCE_XVFB:-}" != 1 ]; then return; fi
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    pm_xvfb_pid=$!
    local i
    for i in $(seq 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      sleep 0.1
    done
    if kill -0 "$pm_xvfb_pid" 2>/dev/null; then export DISPLAY=":$n"; return; fi
  done
  echo "Cannot start Xvfb" >&2; exit 1
}

# fresh=1: the prefix is made anew (the tests); otherwise it is kept between runs.
pm_prepare_prefix() {
  local fresh="$1"
  [ "$fresh" = 1 ] && rm -rf "$WINEPREFIX"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
    # Windows 7, US English, no desktop integration menus; a crash is ended by
    # the debugger with a backtrace on the error output, without its dialog.
    cat > "$build/prefix.reg" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine]
"Version"="win7"

[HKEY_CURRENT_USER\Control Panel\International]
"Locale"="00000409"
"sLanguage"="ENU"
"sCountry"="United States"
"iCountry"="1"

[-HKEY_LOCAL_MACHINE\Software\Microsoft\Windows NT\CurrentVersion\AeDebug]

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000

[HKEY_CURRENT_USER\Software\Wine\DllOverrides]
"winemenubuilder.exe"=""
"mshtml"=""
REG
    wine regedit /S "$(winepath -w "$build/prefix.reg")" >/dev/null 2>&1 || true
    wineserver -w
    # The skins' default face (Tahoma) for GDI+, which sees only the prefix's fonts.
    cp -f /usr/share/wine/fonts/tahoma*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  fi
  wineserver -p
  # Start Wine's own services and the desktop process now, so that they do not
  # inherit the output of the first test (CTest would wait for them to close it).
  wine cmd /c exit >/dev/null 2>&1 </dev/null || true
  wine net start rpcss >/dev/null 2>&1 </dev/null || true
  (wine explorer.exe /desktop >/dev/null 2>&1 </dev/null &)
  sleep 1
}

pm_stop_all() {
  wineserver -k 2>/dev/null || true
  [ -n "$pm_xvfb_pid" ] && kill "$pm_xvfb_pid" 2>/dev/null || true
}
