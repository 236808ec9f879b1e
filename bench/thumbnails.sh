#!/usr/bin/env bash
# thumbnails.sh [COUNT]: the thumbnail view on COUNT (1000) names linked to the corpus photos,
# with an empty and a warm cache, against vipsthumbnail making the same 128 px thumbnails
# with two processes (libvips' default threads and one thread each). Builds what it needs; the corpus is made when missing.
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-1000}
corpus=${PELMORA_CORPUS:-/tmp/pelmora-corpus}
[ -d "$corpus/jpg" ] || bash ../shared/bench/make_corpus.sh "$corpus"
bash scripts/build.sh thumbnail-bench >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/photos" "$work/peer"
photos=("$corpus"/jpg/*.jpg)
for ((i = 0; i < count; i++)); do
  ln -s "${photos[i % ${#photos[@]}]}" "$work/photos/$(printf 'photo%04d.jpg' "$i")"
done

echo "== Pelmora, $count files of ${#photos[@]} photos, 1280 x 800 window, 128 px"
./build/bench/thumbnail-bench "$work/photos" "$work/cache"

# The peer in both its modes on two cores: two processes, each with libvips' default threads
# and with one thread (the workers already fill the cores).
for threads in default 1; do
  echo "== vipsthumbnail -s 128 to PNG, two processes, libvips threads: $threads"
  rm -rf "$work/peer" && mkdir "$work/peer"
  start=$(date +%s.%N)
  if [ "$threads" = default ]; then
    (cd "$work/photos" && ls | xargs -P 2 -n 50 vipsthumbnail -s 128 -o "$work/peer/%s.png")
  else
    (cd "$work/photos" && ls | VIPS_CONCURRENCY=$threads xargs -P 2 -n 50 vipsthumbnail -s 128 -o "$work/peer/%s.png")
  fi
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" -v n="$count" 'BEGIN { printf "all %.0f ms (%.1f ms a file)\n", (e - s) * 1000, (e - s) * 1000 / n }'
done
