#!/usr/bin/env bash
# Runs every test: the native build (debug, with sanitizers, release) and the Windows build under 32-bit
# Wine in a throw-away prefix, which is removed afterwards. Installs what is missing when run as root.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. tools/lib/packages.sh
need_packages "${NATIVE_PACKAGES[@]}" "${TEST_TOOL_PACKAGES[@]}" "${BENCH_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"

run_preset() {
    echo "== $1"
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1"
    ctest --preset "$1" -j "$(nproc)"
}

run_preset native-debug
run_preset native-sanitize
# The release build also builds the benchmarks, so that they keep building.
run_preset native-release

# The Windows tests run in a Wine virtual desktop on an X server of our own, in a fresh 32-bit Wine
# prefix; all of it is gone when this script ends, however it ends.
prefix=$(mktemp -d "${TMPDIR:-/tmp}/winbriv-wine.XXXXXX")
xvfb_pid=
cleanup() {
    WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$prefix"
}
trap cleanup EXIT
display=99
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
export DISPLAY=":$display" WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i >/dev/null 2>&1
# Every program gets the virtual desktop, where a full-screen display mode can be set; the setting
# takes effect once the Wine server has started again.
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 640x480 /f >/dev/null 2>&1
wineserver -w
run_preset mingw
echo "All tests passed."
