#!/usr/bin/env bash
# Makes the release archives of the current tree in OUT_DIR: the Windows development archives (x86 and
# x64: the DLL, both import libraries, headers, the CMake package, the demo, the examples' sources),
# the Linux prefix (relocatable, with the winbriv command and its manual pages), the web archive (the
# demo page, the static libraries and headers), and SHA256SUMS. Two runs from the same commit give the
# same bytes. Installs what is missing when run as root.
# Usage: tools/make-release.sh OUT_DIR
set -euo pipefail
if [ $# -ne 1 ]; then
    echo "Usage: $0 OUT_DIR" >&2
    exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)
cd "$root"
. tools/lib/packages.sh
need_packages "${NATIVE_PACKAGES[@]}" "${RELEASE_PACKAGES[@]}"

version=$(sed -n 's/^#define WINBRIV_VERSION_STRING "\(.*\)"$/\1/p' include/winbriv.h)
[ -n "$version" ] || { echo "include/winbriv.h names no version" >&2; exit 1; }
# Every time inside the archives is the commit's (the manual pages' dates too), in UTC.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null || stat -c %Y include/winbriv.h)
fi
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C
# The builds are made afresh each time, so that nothing of an earlier build goes in.
work="$root/build/release"
rm -rf "$work"
mkdir -p "$work"

# build NAME CMAKE_ARGS...: a release build of the library, its examples and (natively) the command.
build() {
    local name=$1
    shift
    cmake -S "$root" -B "$work/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWINBRIV_BUILD_TESTS=OFF \
        -DWINBRIV_BUILD_BENCH=OFF -DWINBRIV_WERROR=ON -DWINBRIV_REPRODUCIBLE=ON "$@" >/dev/null
    cmake --build "$work/$name"
}

# normalize DIR: the files' times and modes as the archives keep them.
normalize() {
    find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
    chmod -R u=rwX,go=rX "$1"
}

# archive_zip DIR ARCHIVE: DIR's folder in a zip, entries sorted, with no owners or extra times.
archive_zip() {
    normalize "$1"
    rm -f "$2"
    (cd "$(dirname "$1")" && find "$(basename "$1")" -type f | sort | zip -X -D -q -9 "$2" -@)
}

# The examples' sources, README, licence and changelog that the Windows and web archives carry.
add_documents() {
    mkdir -p "$1/examples/demo"
    cp README.md LICENSE CHANGELOG.md "$1/"
    cp examples/pack_roundtrip.c "$1/examples/"
    cp examples/demo/*.cpp examples/demo/*.h "$1/examples/demo/"
}

# Windows, both architectures: the installed prefix, with the demo beside the DLL.
for arch in x86 x64; do
    case $arch in
    x86) toolchain=mingw-w64-i686.cmake ;;
    x64) toolchain=mingw-w64-x86_64.cmake ;;
    esac
    build "windows-$arch" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/$toolchain"
    stage="$work/stage/winbriv-$version-windows-$arch"
    cmake --install "$work/windows-$arch" --prefix "$stage" >/dev/null
    cp "$work/windows-$arch/bin/demo.exe" "$stage/bin/"
    rm -r "$stage/share"
    add_documents "$stage"
    archive_zip "$stage" "$out/winbriv-$version-windows-$arch.zip"
done

# Linux: the installed prefix, as cmake --install leaves it. The binaries are linked with their
# installed run paths, so that no build path ever sits in them (rewriting a longer one moves the rest).
build linux -DCMAKE_BUILD_WITH_INSTALL_RPATH=ON
stage="$work/stage/winbriv-$version-linux-x86_64"
cmake --install "$work/linux" --prefix "$stage" >/dev/null
cp README.md "$stage/share/doc/winbriv/"
normalize "$stage"
tar -C "$work/stage" --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
    --format=gnu -cf - "$(basename "$stage")" | gzip -n -9 >"$out/winbriv-$version-linux-x86_64.tar.gz"

# The web: the demo page, and the static libraries and headers a game built with Emscripten links.
build web -DCMAKE_TOOLCHAIN_FILE="$root/cmake/emscripten.cmake"
stage="$work/stage/winbriv-$version-web"
cmake --install "$work/web" --prefix "$stage" >/dev/null
mkdir -p "$stage/demo"
cp "$work/web/site/index.html" "$work/web/site/demo.js" "$work/web/site/demo.wasm" "$stage/demo/"
add_documents "$stage"
archive_zip "$stage" "$out/winbriv-$version-web.zip"

(cd "$out" && sha256sum "winbriv-$version-"* >SHA256SUMS)
rm -rf "$work"
echo "Release $version in $out:"
(cd "$out" && ls -l "winbriv-$version-"* SHA256SUMS)
