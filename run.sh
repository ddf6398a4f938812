#!/usr/bin/env bash
# Installs what is missing, builds the release build (with the sample databases and the
# workstation's files in build-release/data/) and starts the workstation there.
#   ./run.sh [CONFIGURATION]   CONFIGURATION: a configuration file name relative to the
#                              data directory (veskor0.ini when none); --lang en or
#                              --lang ru chooses the language over the locale's
# Without a display, start it as: xvfb-run ./run.sh
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh --run

dir=build-release
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESKO_TESTS=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)"

cd "$dir/data"
exec ../bin/veskoudc "$@"
