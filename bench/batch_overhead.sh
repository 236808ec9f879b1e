#!/usr/bin/env bash
# batch_overhead.sh [COUNT]
#
# How much of a pelmora-batch run over very many small images goes to anything but the
# images themselves. COUNT (default 10000) small PNGs (64 x 48) are made once under
# WORK_DIR; then, ROUNDS times each (median taken):
#   whole  the wall time of `pelmora-batch --jobs 1 -f png -o OUT DIR`, start-up, listing,
#          ordering, logging to a file and all;
#   work   the time batch-work-bench takes to decode, encode and write the same images
#          one after another with the functions pelmora-batch calls for each entry.
# The overhead is (whole - work) / whole, in wall time and in CPU time (user + system; the
# steadier figure on a busy machine, since every output is written with fsync and waits on
# the disk). One worker, so that the two compare like with like; the outputs go to a fresh
# folder each round, beside the inputs.
#
# Environment: BUILD_DIR (default: the repository's build/), WORK_DIR (default
# /tmp/pelmora-overhead), ROUNDS (default 3).
set -euo pipefail
count=${1:-10000}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
work=${WORK_DIR:-/tmp/pelmora-overhead}
rounds=${ROUNDS:-3}
batch=$build/pelmora-batch bench=$build/bench/batch-work-bench
[ -x "$batch" ] && [ -x "$bench" ] || { echo "build pelmora-batch and batch-work-bench first" >&2; exit 1; }

in=$work/in-$count
if [ "$(ls "$in" 2>/dev/null | wc -l)" != "$count" ]; then
  rm -rf "$in" && mkdir -p "$in"
  "$bench" make "$in" "$count"
fi
cat "$in"/* >/dev/null   # into the page cache

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
whole_wall=() whole_cpu=() work_wall=() work_cpu=()
for ((r = 0; r < rounds; r++)); do
  rm -rf "$work/out" && mkdir -p "$work/out"
  /usr/bin/time -f '%e %U %S' -o "$work/time.txt" "$batch" --jobs 1 -f png -o "$work/out" "$in" >"$work/log.txt"
  read -r e u s <"$work/time.txt"
  whole_wall+=("$e") whole_cpu+=("$(echo "$u + $s" | bc -l)")
  [ "$(ls "$work/out" | wc -l)" = "$count" ] || { echo "pelmora-batch did not write $count files" >&2; exit 1; }
  rm -rf "$work/out" && mkdir -p "$work/out"
  read -r e c < <("$bench" work "$in" "$work/out")
  work_wall+=("$e") work_cpu+=("$c")
done
rm -rf "$work/out"
printf 'machine: %s, %s cores, load %s\n' "$(uname -m)" "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%s PNGs of 64 x 48, one worker, median of %s rounds\n\n' "$count" "$rounds"
printf '| | pelmora-batch, whole run | decode, encode, write alone | everything else |\n|---|---|---|---|\n'
for kind in wall cpu; do
  declare -n whole="whole_$kind" part="work_$kind"
  w=$(printf '%s\n' "${whole[@]}" | median)
  p=$(printf '%s\n' "${part[@]}" | median)
  printf '| %s | %.2f s | %.2f s | %.2f s = %.1f %% |\n' "$kind" "$w" "$p" "$(echo "$w - $p" | bc -l)" \
    "$(echo "100 * ($w - $p) / $w" | bc -l)"
done
