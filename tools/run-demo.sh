#!/usr/bin/env bash
# Builds the library and runs the example: packs a few files of different kinds, unpacks them and
# checks them. Installs what is missing when run as root.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
. tools/lib/packages.sh
need_packages cmake ninja-build g++

build=build/demo
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWINBRIV_BUILD_TESTS=OFF \
    -DWINBRIV_BUILD_BENCH=OFF >/dev/null
cmake --build "$build"
out="$build/packed"
mkdir -p "$out"
for input in README.md include/winbriv.h "$build/lib/libwinbriv.so" "$build/bin/pack_roundtrip"; do
    "$build/bin/pack_roundtrip" "$input" "$out/$(basename "$input").pak"
done
echo "Packed files are in $out"
