#!/usr/bin/env bash
# Builds the release build with the benchmarks and runs each (or those named):
#   ./bench.sh              every bench_* program
#   ./bench.sh records      only bench_records
# Benchmarks write their data under build-release/bench-data/.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh --bench

dir=build-release
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESKO_TESTS=OFF -DVESKO_BENCH=ON >/dev/null
cmake --build "$dir" -j "$(nproc)"
mkdir -p "$dir/bench-data"
names=("$@")
[ ${#names[@]} -eq 0 ] && names=($(cd "$dir/bin" && ls bench_* 2>/dev/null | sed 's/^bench_//'))
for name in "${names[@]}"; do
  echo "== bench_$name"
  (cd "$dir/bench-data" && "../bin/bench_$name")
done
