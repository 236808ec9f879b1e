#!/usr/bin/env bash
# batch_vs_tools.sh [CORPUS_DIR]
#
# One batch job done three ways in the same run: 24 photos (12+ megapixel JPEGs) to JPEG
# quality 75 with the longest side 1024, by our batch engine (build/bench/batch-bench), by
# libvips' vipsthumbnail and by ImageMagick's mogrify. Prints each one's median wall time
# (whole process, start-up included) over ROUNDS rounds and its time relative to ours.
#
# The photos: CORPUS_DIR/jpg (default /tmp/pelmora-corpus), built there by
# ../shared/bench/make_corpus.sh when missing (needs Debian's archive; takes a few minutes),
# else 24 synthetic 4000 x 3000 JPEGs drawn with vips into SYNTHETIC_DIR.
#
# Environment: BUILD_DIR (default: the repository's build/), ROUNDS (default 3),
# SYNTHETIC_DIR (default /tmp/pelmora-synthetic-12mp), NO_CORPUS_BUILD=1 to skip building it.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(dirname "$here")
build=${BUILD_DIR:-$repo/build}
corpus=${1:-/tmp/pelmora-corpus}
rounds=${ROUNDS:-3}
synthetic=${SYNTHETIC_DIR:-/tmp/pelmora-synthetic-12mp}
engine=$build/bench/batch-bench
make_corpus=$repo/../shared/bench/make_corpus.sh

say() { printf '%s\n' "$*" >&2; }

# --- Tools -------------------------------------------------------------------------------

[ -x "$engine" ] || { say "No $engine: build the project first (or set BUILD_DIR)."; exit 1; }
command -v vipsthumbnail >/dev/null || { say "vipsthumbnail is missing: install libvips-tools."; exit 1; }
if ! command -v mogrify >/dev/null; then
    say "Installing ImageMagick for mogrify..."
    sudo=; [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get install -y --no-install-recommends imagemagick >&2 || true
fi
have_mogrify=true
command -v mogrify >/dev/null || { have_mogrify=false; say "mogrify is unavailable: left out."; }

# --- Photos ------------------------------------------------------------------------------

count_jpegs() { find "$1" -maxdepth 1 -name '*.jpg' 2>/dev/null | wc -l; }

synthesise() {
    mkdir -p "$synthetic"
    local t; t=$(mktemp -d)
    for i in $(seq -w 1 24); do
        [ -f "$synthetic/photo$i.jpg" ] && continue
        # Soft colour fields with fine grain: closer to a photo than plain noise.
        seed=$((10#$i * 3))
        for band in r g b; do
            seed=$((seed + 1))
            vips gaussnoise "$t/$band.v" 101 76 --sigma 60 --seed "$seed"
        done
        vips bandjoin "$t/r.v $t/g.v $t/b.v" "$t/c.v"
        vips resize "$t/c.v" "$t/big.v" 40
        vips extract_area "$t/big.v" "$t/crop.v" 0 0 4000 3000
        vips gaussnoise "$t/grain.v" 4000 3000 --sigma 8
        vips add "$t/crop.v" "$t/grain.v" "$t/sum.v"
        vips cast "$t/sum.v" "$t/u.v" uchar
        vips copy "$t/u.v" "$synthetic/photo$i.jpg[Q=92,strip]"
    done
    rm -rf "$t"
}

if [ "$(count_jpegs "$corpus/jpg")" -lt 24 ] && [ -z "${NO_CORPUS_BUILD:-}" ] && [ -f "$make_corpus" ]; then
    say "Building the photo corpus in $corpus (a few minutes)..."
    bash "$make_corpus" "$corpus" >"$corpus.log" 2>&1 || say "The corpus could not be built (see $corpus.log)."
fi
if [ "$(count_jpegs "$corpus/jpg")" -ge 24 ]; then
    source_dir=$corpus/jpg
    kind="real photos from $corpus"
else
    say "Drawing 24 synthetic 12 MP JPEGs in $synthetic..."
    synthesise
    source_dir=$synthetic
    kind="synthetic photos from $synthetic"
fi
mapfile -t photos < <(find "$source_dir" -maxdepth 1 -name '*.jpg' | sort | head -n 24)
cat "${photos[@]}" >/dev/null  # into the page cache, so no one pays for the first read

# --- Runs --------------------------------------------------------------------------------

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run_engine() { "$engine" "$1" "${photos[@]}" >"$work/engine.txt"; }
run_vipsthumbnail() { vipsthumbnail --size 1024x1024 -o "$1/%s.jpg[Q=75]" "${photos[@]}"; }
run_mogrify() { mogrify -path "$1" -resize 1024x1024 -quality 75 "${photos[@]}"; }

tools=(engine vipsthumbnail)
$have_mogrify && tools+=(mogrify)
declare -A times

# Rounds take the tools in turn, so a busy spell of the machine spreads over all of them.
for round in $(seq 1 "$rounds"); do
    for tool in "${tools[@]}"; do
        out=$work/$tool
        rm -rf "$out" && mkdir -p "$out"
        start=$(date +%s%N)
        "run_$tool" "$out"
        end=$(date +%s%N)
        times[$tool]+="$(( (end - start) / 1000000 )) "
    done
    say "round $round of $rounds done"
done

median_ms() { tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Whether our outputs have the sizes vipsthumbnail gives.
same_size=0
for photo in "${photos[@]}"; do
    name=$(basename "$photo" .jpg)
    ours=$(vipsheader -f width "$work/engine/$name")x$(vipsheader -f height "$work/engine/$name")
    theirs=$(vipsheader -f width "$work/vipsthumbnail/$name.jpg")x$(vipsheader -f height "$work/vipsthumbnail/$name.jpg")
    [ "$ours" = "$theirs" ] && same_size=$((same_size + 1))
done

megapixels=$(for p in "${photos[@]}"; do echo "$(vipsheader -f width "$p") * $(vipsheader -f height "$p")"; done |
    awk '{ total += $1 * $3 } END { printf "%.0f", total / 1e6 }')
engine_ms=$(median_ms "${times[engine]}")

echo "Job: ${#photos[@]} JPEGs ($megapixels MP in all, $kind) to JPEG Q 75, longest side 1024"
echo "Machine: $(nproc) cores; libvips $(vips --version | sed 's/^vips-//'); $($have_mogrify && mogrify -version | head -n 1 | sed 's/^Version: //')"
echo
printf '%-24s %10s %14s   %s\n' "" "median" "x our time" "each round (ms)"
for tool in "${tools[@]}"; do
    ms=$(median_ms "${times[$tool]}")
    label=$tool
    [ "$tool" = engine ] && label="Pelmora batch engine"
    printf '%-24s %8.2f s %14s   %s\n' "$label" "$(awk -v m="$ms" 'BEGIN { print m / 1000 }')" \
        "$(awk -v a="$ms" -v b="$engine_ms" 'BEGIN { printf "%.2f", a / b }')" "${times[$tool]}"
done
echo
echo "Engine, in-process (last round): $(cat "$work/engine.txt")"
echo "Output sizes equal to vipsthumbnail's: $same_size of ${#photos[@]}"
echo "(x our time above 1: that tool is slower than our engine; below 1: faster.)"
