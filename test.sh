#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UBSan, and runs every test;
# then installs the release build into a temporary prefix and makes the Debian package,
# and checks both (packaging/tests/).
#   ./test.sh        the sanitizer build in build/, and the search's concurrent runs and
#                    worker threads under ThreadSanitizer (only their test program built,
#                    in build-tsan/)
#   ./test.sh tsan   the ThreadSanitizer build in build-tsan/, every test
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh --test

jobs=$(nproc)
if [ "${1:-}" = "tsan" ]; then
  dir=build-tsan
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVESKO_TSAN=ON >/dev/null
else
  dir=build
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVESKO_SANITIZE=ON >/dev/null
fi
cmake --build "$dir" -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$dir" --output-on-failure -j "$jobs"
if [ "$dir" = build ]; then
  # Many searches at once on the shared worker threads, under ThreadSanitizer: only the
  # search tests' program and what it links are built.
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVESKO_TSAN=ON >/dev/null
  cmake --build build-tsan -j "$jobs" --target search_run_tests
  TSAN_OPTIONS=halt_on_error=1 build-tsan/bin/search_run_tests \
    --gtest_filter='*ManyRunsAtOnce*:WorkerThreadsTest.*:*StoppingMidway*:*FindsWhatThePlainScanFinds*'
  # Installing: the installed tree and the Debian package, from the release build.
  packaging/tests/release_tests.sh
fi
