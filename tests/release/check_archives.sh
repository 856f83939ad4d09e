#!/usr/bin/env bash
# Tests the archives that tools/make-release.sh left in DIR as users would use them: checks their sums,
# unpacks each into an empty folder and builds programs against it with nothing else of this tree,
# then runs them. Windows (each architecture): the small game and the consumer project with MinGW and
# CMake's find_package, a program linked by lld-link against Winbriv.lib alone, and the demo, under
# Wine (WINEPREFIX and DISPLAY: a prefix with a virtual desktop, as tools/run-tests.sh sets up). Linux:
# the consumer checks (find_package, pkg-config, a game in an SDL window on an X server of its own),
# the small game headless, and the winbriv command. Web: the small game linked with emcc, under Node.
# Usage: tests/release/check_archives.sh DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
dir=$(cd "$1" && pwd)
version=$(sed -n 's/^#define WINBRIV_VERSION_STRING "\(.*\)"$/\1/p' "$root/include/winbriv.h")
work=$(mktemp -d "${TMPDIR:-/tmp}/winbriv-release-check.XXXXXX")
trap 'rm -rf "$work"' EXIT

(cd "$dir" && sha256sum --check --quiet SHA256SUMS)
archives=(windows-x86.zip windows-x64.zip linux-x86_64.tar.gz web.zip)
[ "$(wc -l <"$dir/SHA256SUMS")" -eq ${#archives[@]} ] || { echo "SHA256SUMS does not list the archives" >&2; exit 1; }

# unpack NAME: the archive's one top folder, unpacked into an empty folder of its own.
unpack() {
    local into="$work/unpacked-$1"
    mkdir "$into"
    (cd "$into" && cmake -E tar xf "$dir/winbriv-$version-$1")
    [ "$(ls "$into")" = "winbriv-$version-${1%%.*}" ] || { echo "$1 does not hold one folder" >&2; exit 1; }
    echo "$into/winbriv-$version-${1%%.*}"
}

# has PREFIX FILE...: the archive holds each file.
has() {
    local prefix=$1 file
    shift
    for file in "$@"; do
        [ -s "$prefix/$file" ] || { echo "$(basename "$prefix") has no $file" >&2; exit 1; }
    done
}

# run_wine FOLDER PROGRAM ARGS...: a Windows program under Wine, in its folder.
run_wine() {
    local folder=$1
    shift
    (cd "$folder" && "$root/tools/wine-exec" "$@")
}

for arch in x86 x64; do
    echo "== windows-$arch"
    case $arch in
    x86) mingw=i686-w64-mingw32 msvc=i686 ;;
    x64) mingw=x86_64-w64-mingw32 msvc=x86_64 ;;
    esac
    pkg=$(unpack "windows-$arch.zip")
    has "$pkg" bin/Winbriv.dll bin/demo.exe lib/Winbriv.lib lib/libWinbriv.dll.a include/winbriv.h \
        include/winbriv_keys.h lib/cmake/winbriv/winbrivConfig.cmake examples/pack_roundtrip.c README.md LICENSE \
        CHANGELOG.md
    # MinGW, with CMake's find_package: the small game and the consumer project (which also compiles the
    # headers in every language standard).
    for project in release consumer; do
        cmake -S "$root/tests/$project" -B "$work/$project-$arch" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_C_COMPILER="$mingw-gcc" -DCMAKE_PREFIX_PATH="$pkg" \
            $([ $project = consumer ] && echo "-DCMAKE_CXX_COMPILER=$mingw-g++") >/dev/null
        cmake --build "$work/$project-$arch" >/dev/null
        cp "$pkg/bin/Winbriv.dll" "$work/$project-$arch/"
    done
    run_wine "$work/release-$arch" game.exe
    run_wine "$work/consumer-$arch" consumer.exe
    # The Microsoft toolchain's route: clang for the MSVC target and lld-link, with CMake's find_package,
    # against Winbriv.lib alone.
    cmake -DCLANG=clang -DLLD_LINK=lld-link -DREADOBJ=llvm-readobj -DNM=llvm-nm -DARCH="$msvc" -DPREFIX="$pkg" \
        -DINCLUDE="$pkg/include" -DLIB="$pkg/lib/Winbriv.lib" -DDLL="$pkg/bin/Winbriv.dll" \
        -DSOURCE="$root/tests/interface" -DWORK="$work/msvc-$arch" -DEMULATOR="$root/tools/wine-exec" \
        -P "$root/tests/interface/msvc_link.cmake"
    run_wine "$pkg/bin" demo.exe --frames 30 --out . >/dev/null
done

echo "== linux-x86_64"
pkg=$(unpack linux-x86_64.tar.gz)
has "$pkg" bin/winbriv lib/libwinbriv.so.0 lib/libwinbriv_standin.so.0 lib/pkgconfig/winbriv.pc \
    lib/cmake/winbriv/winbrivConfig.cmake include/winbriv_standin.h share/man/man1/winbriv.1 \
    share/doc/winbriv/LICENSE
cmake -DPREFIX="$pkg" -DSOURCE="$root/tests/consumer" -DWORK="$work/linux-consumer" -DCC=cc -DLIBDIR=lib \
    -P "$root/tests/consumer/run_consumer.cmake"
cmake -S "$root/tests/release" -B "$work/release-linux" -G Ninja -DCMAKE_PREFIX_PATH="$pkg" >/dev/null
cmake --build "$work/release-linux" >/dev/null
(cd "$work/release-linux" && env -i ./game)
# pkg-config alone, as the README builds a game.
cc "$root/tests/release/game.c" -o "$work/game-pkg-config" \
    $(PKG_CONFIG_PATH="$pkg/lib/pkgconfig" pkg-config --cflags --libs winbriv)
(cd "$work" && env -i ./game-pkg-config)
# The command: a file packed and unpacked again, with an empty environment.
cp "$root/LICENSE" "$work/text"
(cd "$work" && env -i "$pkg/bin/winbriv" pack -q text && rm text && env -i "$pkg/bin/winbriv" unpack -q text.kvt)
cmp "$root/LICENSE" "$work/text"

echo "== web"
pkg=$(unpack web.zip)
has "$pkg" demo/index.html demo/demo.js demo/demo.wasm lib/libwinbriv.a lib/libwinbriv_standin.a \
    include/winbriv.h include/winbriv_standin.h README.md
mkdir "$work/web-game"
# Debian's emcc finds the JavaScript parser it runs with Node only among the system's Node modules.
NODE_PATH=/usr/share/nodejs emcc "$root/tests/release/game.c" -O2 -I"$pkg/include" -L"$pkg/lib" -lwinbriv \
    -lwinbriv_standin -sASYNCIFY -sALLOW_MEMORY_GROWTH=1 -o "$work/web-game/game.js"
# Debian's Emscripten loads the WebAssembly module with fetch wherever there is one, and Node's cannot
# read files: Node runs without it.
(cd "$work/web-game" && node --no-experimental-fetch game.js)
echo "The release archives work as their README says."
