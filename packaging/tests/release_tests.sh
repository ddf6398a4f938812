#!/usr/bin/env bash
# The checks that need an installable build, run on the release build (./run.sh's) rather
# than the sanitizer build: the installed tree with its consumer programs and first start,
# and the Debian package.
#   packaging/tests/release_tests.sh [BUILD_DIR]    (build-release when none)
set -euo pipefail
cd "$(dirname "$0")/../.."
dir=${1:-build-release}
scripts/install-deps.sh --package
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESKO_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$dir" -j "$(nproc)"
status=0
packaging/tests/installed_tree_test.sh "$dir" || status=1
packaging/tests/package_test.sh "$dir" || status=1
exit $status
