#!/usr/bin/env bash
# Gathers the benchmarks' real corpus from files of Debian 12's packages into a directory, checking
# every file against bench/real-corpus.list, and makes the data sets from them (bench/README.md).
#
# Usage: bench/make-real-corpus.sh DIR [--any-version]
#   --any-version  take files whose contents differ from the list's (another version of their
#                  package) and say so, instead of stopping: the figures are then not comparable with
#                  those of bench/README.md.
#        bench/make-real-corpus.sh --print-list   prints the list for the files as installed here
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
list="$here/real-corpus.list"

die() {
    echo "make-real-corpus: $*" >&2
    exit 1
}

# The package that owns PATH and its installed version, as "package version".
owner_of() {
    local pkg
    pkg=$(dpkg-query -S "$1" 2>/dev/null | head -n 1 | cut -d: -f1) || true
    if [ -z "$pkg" ]; then
        echo "(none) -"
        return
    fi
    echo "$pkg $(dpkg-query -W -f='${Version}' "$pkg" 2>/dev/null | head -n 1)"
}

# The bytes a listed file contributes: a compressed manual page of the text set uncompressed, every
# other file as it is.
contents() {
    local set=$1 path=$2
    if [ "$set" = text ] && [ "${path%.gz}" != "$path" ]; then gzip -dc "$path"; else cat "$path"; fi
}

if [ "${1:-}" = --print-list ]; then
    grep -v '^made ' "$list" | while read -r set _sha _pkg _version path; do
        case "$set" in '#'* | '') continue ;; esac
        [ -e "$path" ] || die "missing: $path"
        echo "$set $(contents "$set" "$path" | sha256sum | cut -d' ' -f1) $(owner_of "$path") $path"
    done
    exit 0
fi

[ $# -ge 1 ] || die "usage: make-real-corpus.sh DIR [--any-version]"
out=$1
any_version=false
[ "${2:-}" = --any-version ] && any_version=true
command -v /usr/bin/python3 >/dev/null && /usr/bin/python3 -c 'import PIL' 2>/dev/null ||
    die "Debian's python3-pil is missing (tools/lib/packages.sh lists it with the benchmarks' packages)"

# Every listed file must be there, with the contents the list gives.
missing=0
differ=0
while read -r set sha pkg version path; do
    case "$set" in '#'* | '' | made) continue ;; esac
    if [ ! -e "$path" ]; then
        echo "missing: $path (from $pkg $version; install that package)" >&2
        missing=$((missing + 1))
        continue
    fi
    if [ "$(contents "$set" "$path" | sha256sum | cut -d' ' -f1)" != "$sha" ]; then
        echo "differs: $path: not as $pkg $version ships it (installed: $(owner_of "$path"))" >&2
        differ=$((differ + 1))
    fi
done <"$list"
[ "$missing" -eq 0 ] || die "$missing file(s) missing: install the packages named above (the benchmarks' list in tools/lib/packages.sh has them all)"
if [ "$differ" -ne 0 ]; then
    $any_version || die "$differ file(s) differ from the list: install the versions it names, or run again with --any-version (figures then not comparable with bench/README.md's)"
    echo "make-real-corpus: going on with $differ file(s) of other versions (--any-version)" >&2
fi

mkdir -p "$out"
tmp=$(mktemp -d "$out/.making.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
files_of() { awk -v s="$1" '$1 == s { print $5 }' "$list"; }

# text: the licence texts and manual pages one after another, in the list's order.
files_of text | while read -r path; do contents text "$path"; done >"$tmp/text.txt"
# program and library: the ELF files as they are.
cp "$(files_of program)" "$tmp/program"
cp "$(files_of library)" "$tmp/library"
# docs.tar: the documentation folders' files in the list's order, with fixed owners, times and modes,
# so that the archive does not depend on when or by whom the packages were installed.
files_of docs | sed 's|^/||' | tar --directory=/ --create --file="$tmp/docs.tar" --format=ustar --no-recursion --verbatim-files-from \
    --files-from=- --owner=0 --group=0 --numeric-owner --mtime=@0 --mode=u=rw,go=r
# pixels and pcx: the wallpaper reduced to 256 colours by median cut, as raw 8-bit pixels and as an
# 8-bit PCX file.
/usr/bin/python3 - "$(files_of image)" "$tmp/pixels" "$tmp/image.pcx" <<'EOF'
import sys
from PIL import Image
image = Image.open(sys.argv[1]).convert("RGB").quantize(colors=256, method=Image.Quantize.MEDIANCUT)
with open(sys.argv[2], "wb") as raw:
    raw.write(image.tobytes())
image.save(sys.argv[3], format="PCX")
EOF

# The sets made must be the list's too (they depend on tar's and Pillow's versions as well).
made_differ=0
while read -r set sha pkg version name; do
    [ "$set" = made ] || continue
    if [ "$(sha256sum <"$tmp/$name" | cut -d' ' -f1)" != "$sha" ]; then
        echo "differs: made $name is not what the list gives (made with $pkg $version)" >&2
        made_differ=$((made_differ + 1))
    fi
done <"$list"
if [ "$made_differ" -ne 0 ] && ! $any_version; then
    die "$made_differ set(s) made differently: install the versions the list names, or run again with --any-version"
fi
for name in text.txt program library docs.tar pixels image.pcx; do mv "$tmp/$name" "$out/$name"; done
echo "make-real-corpus: the real corpus is in $out"
