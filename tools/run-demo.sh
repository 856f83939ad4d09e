#!/usr/bin/env bash
# Builds the library natively and runs the demo on the headless display, leaving pictures of what it
# showed (PNG stills, an animated GIF) and the PCX files it wrote in build/demo/out. Installs what is
# missing when run as root. Pass --window to watch it in an SDL2 window instead, or --web to build it as
# a web page (build/web/site, with the headless run's pictures) and serve it on 127.0.0.1.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. tools/lib/packages.sh
web=false
for arg in "$@"; do [ "$arg" = --web ] && web=true; done
if $web; then
    need_packages "${NATIVE_PACKAGES[@]}" emscripten nodejs python3
else
    need_packages "${NATIVE_PACKAGES[@]}"
fi

build=build/demo
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWINBRIV_BUILD_TESTS=OFF \
    -DWINBRIV_BUILD_BENCH=OFF >/dev/null
cmake --build "$build"
out="$build/out"
if $web; then
    cmake --preset web >/dev/null
    cmake --build --preset web --target demo_site
    # The page shows beside the canvas what the headless run of the same program showed.
    mkdir -p "$out"
    "$build/bin/demo" --out "$out" >/dev/null
    cp "$out/faded-in.png" "$out/demo.gif" build/web/site/
    exec /usr/bin/python3 tools/lib/serve_site.py build/web/site 8765
fi
mkdir -p "$out"
"$build/bin/demo" --out "$out" "$@"
"$build/bin/pack_roundtrip" "$out/screenshot.pcx" "$out/screenshot.pcx.pak"
