#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and fuzzes one of them:
#   ./fuzz.sh TARGET [SECONDS]     (default 60 seconds)
# New inputs go to fuzz/TARGET/corpus/; commit those worth keeping (crashes above all,
# once fixed): ./test.sh replays every corpus.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh --fuzz
target=${1:?usage: ./fuzz.sh TARGET [SECONDS]}
seconds=${2:-60}

dir=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESKO_TESTS=OFF -DVESKO_FUZZ=ON >/dev/null
cmake --build "$dir" -j "$(nproc)" --target "fuzz_$target"
mkdir -p "fuzz/$target/corpus"
"$dir/bin/fuzz_$target" -max_total_time="$seconds" "fuzz/$target/corpus"
