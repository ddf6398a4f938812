#!/usr/bin/env bash
# Installs what is missing, builds the release build (with the sample databases and the
# workstation's files in build-release/data/) and starts the workstation there.
#   ./run.sh [CONFIGURATION]   CONFIGURATION: a configuration file name relative to the
#                              data directory (veskor0.ini when none); --lang en or
#                              --lang ru chooses the language over the locale's
#   ./run.sh web [OPTIONS]     the web server veskoweb on the same sample instead, at
#                              http://127.0.0.1:8080/ unless OPTIONS say otherwise
# Without a display, start the workstation as: xvfb-run ./run.sh
set -euo pipefail
cd "$(dirname "$0")"
if [ "${1:-}" = "web" ]; then scripts/install-deps.sh; else scripts/install-deps.sh --run; fi

dir=build-release
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESKO_TESTS=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)"

cd "$dir/data"
if [ "${1:-}" = "web" ]; then
  shift
  exec ../bin/veskoweb . "$@"
fi
exec ../bin/veskoudc "$@"
