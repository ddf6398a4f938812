#!/usr/bin/env bash
# Installs what is missing, builds the release build and starts the program on the
# sample data.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

dir=build-release
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESKO_TESTS=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)"

# Until the workstation exists: a small sample database, made and printed by veskodb.
db="$dir/data/sample/sample"
mkdir -p "$(dirname "$db")"
"$dir/bin/veskodb" create "$db"
"$dir/bin/veskodb" import "$db" data/sample/sample.txt
"$dir/bin/veskodb" dump "$db"
