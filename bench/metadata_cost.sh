#!/usr/bin/env bash
# metadata_cost.sh OLD_PELMORA_BATCH [CORPUS_DIR]
#
# What keeping a photo's colour profile, EXIF and XMP costs pelmora-batch: the seven jobs of
# batch_vs_tools.sh, each run by
#   old    OLD_PELMORA_BATCH, a build from before metadata was kept (it writes none and
#          draws no colour transform),
#   kept   this build's pelmora-batch (keeps what the photos carry),
#   strip  this build's pelmora-batch --strip,
# on the corpus photos tagged as a phone tags them (Display P3 profile, EXIF with a
# thumbnail, XMP; made by build/bench/tag-photos into TAGGED_DIR). The three take turns
# within each round, so a busy spell of the machine falls on all of them; the median over
# ROUNDS rounds of the wall time and of the CPU time (user + system, which a machine busy
# with other work disturbs less) is kept. Prints a Markdown table with kept / old and
# kept / strip for both.
#
# Environment: BUILD_DIR (default build/), ROUNDS (default 3), COUNT (photos, default 24),
# JOBS (default "1 2 3 4 5 6 7"), WORKERS (default: the number of cores), TAGGED_DIR
# (default /tmp/pelmora-corpus-tagged).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${BUILD_DIR:-$(dirname "$here")/build}
old=${1:?usage: metadata_cost.sh OLD_PELMORA_BATCH [CORPUS_DIR]}
corpus=${2:-/tmp/pelmora-corpus}/jpg
new=$build/pelmora-batch
tagged=${TAGGED_DIR:-/tmp/pelmora-corpus-tagged}
rounds=${ROUNDS:-3}
count=${COUNT:-24}
workers=${WORKERS:-$(nproc)}
read -r -a jobs <<<"${JOBS:-1 2 3 4 5 6 7}"

[ -x "$old" ] && [ -x "$new" ] && [ -x "$build/bench/tag-photos" ] ||
    { echo "Needs $old, $new and $build/bench/tag-photos." >&2; exit 1; }
[ -d "$corpus" ] || { echo "No photos in $corpus (see batch_vs_tools.sh)." >&2; exit 1; }
[ "$(find "$tagged" -name '*.jpg' 2>/dev/null | wc -l)" -ge 24 ] || "$build/bench/tag-photos" "$corpus" "$tagged" >/dev/null

declare -A args=(
    [1]="-q 75 --longest 1024" [2]="-f png" [3]="-f tif" [4]="-f jp2 -q 75"
    [5]="-f gif --longest 1024" [6]="-f bmp" [7]="-q 75 --size 640x480"
)
declare -A title=(
    [1]="JPEG Q75, longest 1024" [2]="PNG" [3]="TIFF (deflate)" [4]="JPEG 2000 Q75"
    [5]="GIF, longest 1024" [6]="BMP" [7]="JPEG Q75, exactly 640 x 480"
)
mapfile -t photos < <(find "$tagged" -maxdepth 1 -name '*.jpg' | sort | head -n "$count")
cat "${photos[@]}" >/dev/null  # into the page cache

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# "WALL CPU" seconds of one run.
timed() {
    rm -rf "$out/o"
    /usr/bin/time -f '%e %U %S' -o "$out/time" "$@" >/dev/null 2>&1 || true
    awk '{ printf "%s:%.2f", $1, $2 + $3 }' "$out/time"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

declare -A times
for ((round = 1; round <= rounds; ++round)); do
    for job in "${jobs[@]}"; do
        read -r -a a <<<"${args[$job]}"
        times[$job,old]+="$(timed "$old" --jobs "$workers" "${a[@]}" -o "$out/o" "${photos[@]}") "
        times[$job,kept]+="$(timed "$new" --jobs "$workers" "${a[@]}" -o "$out/o" "${photos[@]}") "
        times[$job,strip]+="$(timed "$new" --jobs "$workers" --strip "${a[@]}" -o "$out/o" "${photos[@]}") "
        echo "round $round, job $job done" >&2
    done
done

echo "${#photos[@]} tagged photos, $workers workers, median of $rounds rounds, $(nproc) cores"
echo
# The median of field F (1 wall, 2 CPU) of the runs of one job and variant.
med() { tr ' ' '\n' <<<"${times[$1,$2]}" | grep . | cut -d: -f"$3" | median; }
echo "| Job | wall: old / kept / --strip | kept / old | kept / strip | CPU: old / kept / --strip | kept / old | kept / strip |"
echo "|---|---:|---:|---:|---:|---:|---:|"
for job in "${jobs[@]}"; do
    row="| ${title[$job]}"
    for f in 1 2; do
        o=$(med "$job" old $f) k=$(med "$job" kept $f) s=$(med "$job" strip $f)
        row+=$(printf ' | %.2f / %.2f / %.2f s | %.3f | %.3f' "$o" "$k" "$s" "$(echo "$k / $o" | bc -l)" "$(echo "$k / $s" | bc -l)")
    done
    echo "$row |"
done
