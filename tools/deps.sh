#!/bin/bash
# Installs what the build and the tests need on a Debian 12 machine (as root).
# Idempotent: returns at once when everything is present.
set -e
pkgs="g++-mingw-w64-i686-posix mingw-w64-tools wine wine32:i386 xvfb xauth
      libz-mingw-w64-dev libwine-dev googletest cmake ninja-build"
missing=""
for p in $pkgs; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends $missing >/dev/null
