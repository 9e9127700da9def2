#!/usr/bin/env bash
# Makes the Debian package DIR/korvantise_VERSION_amd64.deb (DIR: build by
# default) with CPack, from that build directory, and checks it with lintian.
# The build is given Debian's hardening flags (dpkg-buildflags, with every
# hardening feature on: fortified functions, stack protector, PIE, RELRO and
# immediate binding), as a Debian package build would; an existing build
# directory is configured again with them, a new one as a Release build.
# Needs help2man, dpkg-dev and lintian (scripts/install-deps.sh --all installs
# them).
#   package.sh [DIR] [CMAKE_OPTION]...   options go to CMake's configure step,
#                                        e.g. -DKORV_HOMEPAGE=https://...
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
dir="${1:-build}"
shift || true
for tool in help2man dpkg-buildflags dpkg-shlibdeps lintian; do
  command -v "$tool" >/dev/null || { echo "package.sh: $tool is missing; run scripts/install-deps.sh --all" >&2; exit 2; }
done
# shellcheck source=scripts/hardening.sh
source "$root/scripts/hardening.sh"
if [ -f "$dir/CMakeCache.txt" ]; then
  # Configuring again also finds help2man if it was installed after the
  # first time.
  "$root/scripts/build.sh" "$dir" "${hardening[@]}" "$@"
else
  "$root/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=Release -DKORV_TESTS=OFF -DKORV_BENCHMARKS=OFF "${hardening[@]}" "$@"
fi
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")"
deb="$dir/korvantise_${version}_amd64.deb"
rm -f "$deb"
(cd "$dir" && cpack -G DEB >/dev/null)
[ -f "$deb" ] || { echo "package.sh: CPack made no $deb" >&2; exit 1; }
lintian --fail-on error "$deb" >&2
echo "$deb"
