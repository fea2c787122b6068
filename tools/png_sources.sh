#!/usr/bin/env bash
# The sources of Debian 12's zlib and libpng, for the web page's screenshots: the page writes
# its PNGs with the very code the native programs link, compiled to WebAssembly, so that a
# screenshot in the page is the window's byte for byte.
#
#   tools/png_sources.sh [DIR]
#
# Leaves DIR/zlib and DIR/libpng (DIR is build/sources of the project unless given), fetched
# with apt-get source from Debian's own archive (a source list of its own in DIR, so the
# machine's apt configuration is left as it is; needs dpkg-dev and the network). Does nothing
# when they are there already. This is the only step that fetches anything: the builds use
# what it left, and build everything but the page without it.
set -euo pipefail

dir=${1:-$(cd "$(dirname "$0")/.." && pwd)/build/sources}
[ -f "$dir/zlib/deflate.c" ] && [ -f "$dir/libpng/pngwrite.c" ] && exit 0

command -v dpkg-source >/dev/null || { echo "png_sources.sh: needs dpkg-dev (apt-get install dpkg-dev)" >&2; exit 1; }
mkdir -p "$dir"
# Two fetches at once: the second waits, then finds the sources there.
exec 9>"$dir/.lock"
flock 9
[ -f "$dir/zlib/deflate.c" ] && [ -f "$dir/libpng/pngwrite.c" ] && exit 0
work=$(mktemp -d "$dir/fetch.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lists/partial" "$work/cache/archives/partial"
echo "deb-src http://deb.debian.org/debian bookworm main" >"$work/sources.list"
apt_options=(-o "Dir::Etc::SourceList=$work/sources.list" -o Dir::Etc::SourceParts=/nonexistent
	-o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache" -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
apt-get "${apt_options[@]}" -qq update
(cd "$work" && apt-get "${apt_options[@]}" -qq source zlib libpng1.6 >/dev/null)
rm -rf "$dir/zlib" "$dir/libpng"
mv "$work"/zlib-*/ "$dir/zlib"
mv "$work"/libpng1.6-*/ "$dir/libpng"
echo "png_sources.sh: Debian's zlib and libpng sources are in $dir"
