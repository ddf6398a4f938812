#!/usr/bin/env bash
# Builds the Debian package of the system from the release build with CPack and checks it
# with lintian, which must find no error. The last line printed is the package's path.
#   ./package.sh [BUILD_DIR]    BUILD_DIR: the release build (build-release when none)
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh --package

dir=${1:-build-release}
# The package installs into /usr; GNUInstallDirs then puts the libraries into the
# multiarch directory.
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESKO_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$dir" -j "$(nproc)"
rm -f "$dir"/vesko_*.deb
(cd "$dir" && cpack -G DEB >cpack.log) || { cat "$dir/cpack.log"; exit 1; }
deb=$(ls "$(cd "$dir" && pwd)"/vesko_*.deb)
lintian --fail-on error "$deb"
echo "$deb"
