#!/usr/bin/env bash
# fuzz.sh [SECONDS]: builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz/ and runs each for SECONDS (default 600),
# one after another, with a memory limit of 2 GiB: the image decoder, the rename pattern
# and pelmora-batch's command line. Corpora grow in build-fuzz/corpus/, seeded with small
# inputs drawn at run time; inputs that crash land in build-fuzz/findings/. Exits 1 when
# any target found something.
set -euo pipefail
seconds=${1:-600}
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh fuzz

build=build-fuzz
flags="-O1 -g -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
if [ ! -f $build/build.ninja ]; then
  CC=clang CXX=clang++ cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="$flags" \
    -DPELMORA_FUZZ=ON -DBUILD_TESTING=OFF -DPELMORA_BENCH=OFF
fi
targets=(fuzz_decode fuzz_name_pattern fuzz_batch_command_line)
cmake --build $build -j "$(nproc)" --target "${targets[@]}" fuzz_seeds

# GLib's slices as plain malloc, as GLib advises for memory checkers, so that what they
# hold is seen. GLib still keeps a small table per thread for them, and a thread-exit
# destructor that frees a slice after GLib's own has run makes a new one that nothing
# frees: a 2 KB block now and then as a library's thread ends, a leak inside GLib that
# the check at exit may still report (its stack ends at g_malloc0).
export G_SLICE=always-malloc
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export LSAN_OPTIONS=suppressions=$root/scripts/sanitize.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
seeds=$(mktemp -d)
trap 'rm -rf "$seeds"' EXIT
$build/fuzz/fuzz_seeds "$seeds"
mkdir -p $build/findings

status=0
for target in "${targets[@]}"; do
  corpus=$build/corpus/${target#fuzz_}
  mkdir -p "$corpus"
  log=$build/$target.log
  echo "== $target: $seconds s (log: $log)"
  if ! $build/fuzz/$target "$corpus" "$seeds/${target#fuzz_}" -max_total_time="$seconds" -rss_limit_mb=2048 \
      -timeout=30 -print_final_stats=1 -artifact_prefix="$build/findings/$target-" > "$log" 2>&1; then
    status=1
    echo "   FOUND a fault: $(ls -t $build/findings/$target-* 2>/dev/null | head -1)"
    grep -m1 -E "ERROR: |runtime error: " "$log" | sed 's/^/   /' || true
  fi
  # The last status line (coverage, features, corpus, speed) and the totals.
  grep -E "^#[0-9]+" "$log" | tail -1 | sed 's/^/   /'
  grep -E "stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb" "$log" | sed 's/^/   /'
done
exit $status
