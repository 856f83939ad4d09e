#!/usr/bin/env bash
# Runs every test: the native build (debug, then with sanitizers) and the Windows build under 32-bit
# Wine in a throw-away prefix, which is removed afterwards. Installs what is missing when run as root.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. tools/lib/packages.sh
need_packages "${NATIVE_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"

run_preset() {
    echo "== $1"
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1"
    ctest --preset "$1" -j "$(nproc)"
}

run_preset native-debug
run_preset native-sanitize

# A fresh 32-bit Wine prefix of our own, gone when this script ends however it ends.
prefix=$(mktemp -d "${TMPDIR:-/tmp}/winbriv-wine.XXXXXX")
cleanup() {
    WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
}
trap cleanup EXIT
export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i >/dev/null 2>&1
run_preset mingw
echo "All tests passed."
