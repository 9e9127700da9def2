#!/usr/bin/env bash
# Makes the Debian package DIR/korvantise_VERSION_amd64.deb (DIR: build by
# default) with CPack, from that build directory, configured as a Release
# build if it is not there yet, and checks it with lintian.  Needs help2man,
# dpkg-dev and lintian (scripts/install-deps.sh --all installs them).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
dir="${1:-build}"
for tool in help2man dpkg-shlibdeps lintian; do
  command -v "$tool" >/dev/null || { echo "package.sh: $tool is missing; run scripts/install-deps.sh --all" >&2; exit 2; }
done
if [ -f "$dir/CMakeCache.txt" ]; then
  # Configuring again finds help2man if it was installed after the first time.
  cmake -S . -B "$dir" >/dev/null
  cmake --build "$dir"
else
  "$root/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=Release -DKORV_TESTS=OFF -DKORV_BENCHMARKS=OFF
fi
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")"
deb="$dir/korvantise_${version}_amd64.deb"
rm -f "$deb"
(cd "$dir" && cpack -G DEB >/dev/null)
[ -f "$deb" ] || { echo "package.sh: CPack made no $deb" >&2; exit 1; }
lintian --fail-on error "$deb"
echo "$deb"
