#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
# the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer,
# then the transport and session tests again under ThreadSanitizer, then
# every fuzz target briefly over its seeds (clang, its own build in build/fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DTALVEK_SANITIZE=address
cmake --build build/asan -j "$jobs"

cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=Debug -DTALVEK_SANITIZE=thread \
  -DTALVEK_BUILD_APP=OFF -DTALVEK_BUILD_BENCH=OFF
cmake --build build/tsan -j "$jobs"

(cd build/tsan && ctest --output-on-failure -L tsan -j "$jobs" --timeout 300)
(cd build/asan && ctest --output-on-failure -j "$jobs" --timeout 300)

start=$(date +%s)
bash scripts/fuzz.sh --check
echo "Fuzz step: $(( $(date +%s) - start )) s"
