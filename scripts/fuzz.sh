#!/usr/bin/env bash
# Fuzz targets (fuzz/), built with clang in build/fuzz.
#   scripts/fuzz.sh TARGET SECONDS   run one target that long, e.g. scripts/fuzz.sh csv 600
#   scripts/fuzz.sh --check          build all and run each briefly over its seeds (test.sh)
#   scripts/fuzz.sh --list           the targets
# Inputs found are kept in build/fuzz/corpus/TARGET (the seeds in fuzz/corpus
# stay as they are); a failing input is written to build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(reply records goodsrows emulator csv ini macro inaddr numbers)
build=build/fuzz

if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${targets[@]}"
  exit 0
fi
if [ "${1:-}" != "--check" ] && [ $# -ne 2 ]; then
  echo "usage: $0 TARGET SECONDS | --check | --list" >&2
  exit 2
fi

if [ "$1" != "--check" ]; then
  target=$1
  seconds=$2
  if [[ ! " ${targets[*]} " =~ " $target " ]]; then
    echo "unknown target '$target'; one of: ${targets[*]}" >&2
    exit 2
  fi
fi

bash scripts/deps.sh clang libclang-rt-dev
cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALVEK_BUILD_FUZZ=ON -DTALVEK_BUILD_APP=OFF \
  -DTALVEK_BUILD_TESTS=OFF -DTALVEK_BUILD_BENCH=OFF > /dev/null

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=detect_leaks=1

if [ "$1" = "--check" ]; then
  cmake --build "$build" -j "$(nproc)" --target fuzz_all
  # A fixed seed and a fixed number of runs: a failure here is reproducible.
  for t in "${targets[@]}"; do
    runs=4000
    [ "$t" = ini ] && runs=1500  # every input is a file written and read back
    scratch="$build/check/$t"
    rm -rf "$scratch" && mkdir -p "$scratch" "$build/artifacts"
    if ! "$build/fuzz/fuzz_$t" -seed=1 -runs="$runs" -timeout=10 \
        -artifact_prefix="$build/artifacts/$t-" "$scratch" "fuzz/corpus/$t" > "$scratch.log" 2>&1; then
      tail -n 40 "$scratch.log"
      echo "fuzz_$t failed; the input is in $build/artifacts/" >&2
      exit 1
    fi
    echo "fuzz_$t: $(grep -E '^#[0-9]+' "$scratch.log" | tail -n 1 | cut -d' ' -f1-7)"
  done
  exit 0
fi

cmake --build "$build" -j "$(nproc)" --target "fuzz_$target"
mkdir -p "$build/corpus/$target" "$build/artifacts"
"$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$build/artifacts/$target-" "$build/corpus/$target" "fuzz/corpus/$target"
