#!/bin/bash
# Configures and builds into ./build (or $PM_BUILD_DIR); stages build/install.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${PM_BUILD_DIR:-$root/build}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
fi
cmake --build "$build" -- -j"${PM_JOBS:-$(nproc)}"
