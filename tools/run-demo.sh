#!/usr/bin/env bash
# Builds the library natively and runs the demo on the headless display, leaving pictures of what it
# showed (PNG stills, an animated GIF) and the PCX files it wrote in build/demo/out. Installs what is
# missing when run as root. Pass --window to watch it in an SDL2 window instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. tools/lib/packages.sh
need_packages "${NATIVE_PACKAGES[@]}"

build=build/demo
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWINBRIV_BUILD_TESTS=OFF \
    -DWINBRIV_BUILD_BENCH=OFF >/dev/null
cmake --build "$build"
out="$build/out"
mkdir -p "$out"
"$build/bin/demo" --out "$out" "$@"
"$build/bin/pack_roundtrip" "$out/screenshot.pcx" "$out/screenshot.pcx.pak"
