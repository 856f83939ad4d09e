#!/usr/bin/env bash
# Runs every test: the native build (debug, with sanitizers, release), a short fuzzing run of every fuzz
# target, the web build (under Node and in headless Chromium) and the 32-bit and 64-bit Windows builds
# under Wine in a throw-away prefix, which is removed afterwards. Installs what is missing when run as
# root.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# The programs of each build find their libraries by their run paths: a library path left in the
# environment (an installed copy, another build) would quietly be tested in their place.
unset LD_LIBRARY_PATH
. tools/lib/packages.sh
need_packages "${NATIVE_PACKAGES[@]}" "${TEST_TOOL_PACKAGES[@]}" "${BENCH_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}" \
    "${WINDOWS_PACKAGES[@]}" "${WEB_PACKAGES[@]}" "${RELEASE_PACKAGES[@]}"

# The whole run gets a temporary directory of its own (other runs may share /tmp), which must be empty
# again at the end: a test that leaves a file there fails the run.
run_tmp=$(mktemp -d "${TMPDIR:-/tmp}/winbriv-tests.XXXXXX")
export TMPDIR="$run_tmp"
prefix=
xvfb_pid=
stop_wine() {
    [ -n "$prefix" ] || return 0
    WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    # The Wine server keeps its socket in a wine-* folder of the temporary directory.
    rm -rf "$prefix" "$run_tmp"/wine-*
    prefix= xvfb_pid=
}
trap 'stop_wine; rm -rf "$run_tmp"' EXIT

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
# The fuzz targets under clang with libFuzzer, each fuzzed briefly, so that fuzzing keeps working.
run_preset fuzz

# The web build: its suites under Node, then the demo's page in headless Chromium beside the native
# demo's capture of the same frames; the test leaves its screenshot of the canvas in build/web.
run_preset web
/usr/bin/python3 tests/web/browser_test.py build/web/site build/native-release/bin/demo \
    --screenshot build/web/web-demo.png --out build/web

# The Windows tests run in a Wine virtual desktop on an X server of our own, in one fresh 64-bit Wine
# prefix, which runs the 32-bit DLL's programs as 64-bit Windows does and the 64-bit DLL's natively;
# all of it is gone when this script ends, however it ends. A file the tests leave in Wine's temporary
# directory fails the run as well.
start_wine() {
    prefix=$(mktemp -d "$TMPDIR/winbriv-wine.XXXXXX")
    local display=99
    while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
    Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
    export DISPLAY=":$display" WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    wineboot -i >/dev/null 2>&1
    # Every program gets the virtual desktop, where a full-screen display mode can be set; the setting
    # takes effect once the Wine server has started again.
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 640x480 /f >/dev/null 2>&1
    # A program that crashes ends at once with its exception, instead of waiting on Wine's crash dialog
    # until the test's timeout.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    wineserver -w
}

# leaves_no_wine_temp COMMAND...: runs the command, then fails the run if it left files in Wine's
# temporary directory.
leaves_no_wine_temp() {
    local wine_temp wine_temp_before wine_left
    wine_temp=$(find "$prefix/drive_c/users" -maxdepth 4 -type d -name Temp -print -quit)
    [ -n "$wine_temp" ] || { echo "The Wine prefix has no temporary directory" >&2; exit 1; }
    wine_temp_before=$(LC_ALL=C ls -A "$wine_temp")
    "$@"
    wine_left=$(LC_ALL=C comm -13 <(echo "$wine_temp_before") <(LC_ALL=C ls -A "$wine_temp"))
    if [ -n "$wine_left" ]; then
        echo "The Windows tests left files in Wine's temporary directory:" >&2
        echo "$wine_left" >&2
        exit 1
    fi
}

run_windows_presets() {
    local preset
    for preset in "$@"; do run_preset "$preset"; done
}

# The Windows tests that need a plain X display, where the exclusive 8-bit mode is refused and the DLL
# presents its screen in the program's window: the same prefix and X server, without the virtual
# desktop, which is given up once the Wine server has started again. The window capture compares
# with the native release build's demo.
run_wine_desktopless() {
    wine reg delete 'HKCU\Software\Wine\Explorer' /v Desktop /f >/dev/null 2>&1
    wineserver -k || true
    wineserver -w
    local preset
    for preset in mingw-desktopless mingw64-desktopless; do
        echo "== $preset"
        ctest --preset "$preset" -j "$(nproc)"
    done
    # The demo's window beside the native headless capture of the same frames.
    /usr/bin/python3 tests/display/window_capture_test.py build/mingw/bin/demo.exe build/native-release/bin/demo \
        --out build/mingw/window-capture
}

# The release archives, made into a temporary folder, each unpacked and built against as users would
# (its Windows programs run in the prefix).
check_release() {
    local release
    echo "== release archives"
    release=$(mktemp -d "$TMPDIR/winbriv-release.XXXXXX")
    tools/make-release.sh "$release"
    tests/release/check_archives.sh "$release"
    rm -rf "$release"
}

# The 32-bit DLL (mingw) and the 64-bit one (mingw64) pass the same suites.
start_wine
leaves_no_wine_temp run_windows_presets mingw mingw64
leaves_no_wine_temp run_wine_desktopless
check_release
stop_wine

left=$(find "$run_tmp" -mindepth 1 -maxdepth 1 -printf '%f\n')
if [ -n "$left" ]; then
    echo "The tests left files in the temporary directory:" >&2
    echo "$left" >&2
    exit 1
fi
echo "All tests passed."
