# Installs the Debian packages a command needs when run as root, or names them and stops otherwise.
# Usage: . tools/lib/packages.sh; need_packages pkg...   (pkg:i386 turns on the i386 architecture)

need_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing Debian packages: ${missing[*]}" >&2
        echo "Install them (as root: apt-get install ${missing[*]}) and run this again." >&2
        exit 1
    fi
    if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
        dpkg --add-architecture i386
    fi
    echo "Installing: ${missing[*]}"
    # Several runs may install at once on one machine: wait for the package lock instead of failing.
    apt-get -o DPkg::Lock::Timeout=900 update -qq
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq "${missing[@]}" >/dev/null
}

# Packages of the native build and its tests (libimagequant and scdoc: the winbriv command and its manual).
NATIVE_PACKAGES=(cmake ninja-build g++ libgtest-dev libsdl2-dev libpng-dev libgif-dev libimagequant-dev scdoc)
# Packages of the native tests that check files against other image tools (Pillow, ImageMagick, netpbm)
# and file(1), find the installed manual pages with man, build programs with the installed package's
# pkg-config flags, and press keys in SDL windows on Xvfb (and close them, from a small X client).
TEST_TOOL_PACKAGES=(python3-pil imagemagick netpbm file man-db pkgconf xvfb xdotool libx11-dev)
# Packages of the benchmarks (the peers beside the library and the command, and the packages whose files
# make the real corpus: bench/real-corpus.list).
BENCH_PACKAGES=(libbenchmark-dev zlib1g-dev liblz4-dev libsdl2-image-dev gzip python3-pil
    cmake-data binutils-x86-64-linux-gnu libpng-dev sway-backgrounds)
# Packages of the fuzz build (clang with libFuzzer and the sanitizer runtimes).
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# Packages of the 32-bit and 64-bit Windows builds and of running their tests under Wine; llvm makes
# the Microsoft linker's import library (llvm-dlltool), which clang and lld (lld-link) try out.
WINDOWS_PACKAGES=(g++-mingw-w64-i686 g++-mingw-w64-x86-64 googletest wine wine32:i386 wine64 xvfb xdotool
                  llvm clang lld)
# Packages of the web build (Emscripten, Node) and of its browser test (headless Chromium over WebDriver).
WEB_PACKAGES=(emscripten nodejs chromium chromium-driver python3-selenium python3-pil)
# Packages of the release archives (tools/make-release.sh): the native, Windows and web builds' compilers
# and zip.
RELEASE_PACKAGES=(g++-mingw-w64-i686 g++-mingw-w64-x86-64 llvm emscripten nodejs zip)
