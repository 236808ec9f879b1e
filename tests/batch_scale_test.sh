#!/usr/bin/env bash
# The README's recipes for running pelmora-batch at scale: a find | pelmora-batch -0
# --files-from - pipeline, lists of awkward names, several processes from xargs -P into one
# output folder (what the outputs and exit statuses then are), and numbered outputs from
# several runs, each with its own --start.
set -euo pipefail
batch=$1 samples=$2
source "$(dirname "${BASH_SOURCE[0]}")/support/shell_test.sh"

# Files under a folder, counted by NUL so that a name with a line end counts once.
count() { find "$1" -type f ! -name '.*' -print0 | tr -cd '\0' | wc -c; }

# Photos with awkward names: spaces, a line end, a leading dash; hidden files are not photos.
mkdir photos
i=0
for f in "$samples"/*; do
  for name in "plain $i" "-dash$i" "new"$'\n'"line$i" "p$i"; do cp "$f" "photos/$name.${f##*.}"; done
  i=$((i + 1))
done
touch photos/.hidden.png
total=$(count photos)

# find | pelmora-batch -0 --files-from -
find photos -type f ! -name '.*' -print0 | "$batch" -0 --files-from - -f png -o out >log.txt 2>err.txt ||
  fail "the find pipeline failed: $(cat err.txt)"
[ "$(count out)" = "$total" ] || fail "the find pipeline wrote $(count out) files, not $total"
[ -f "out/new"$'\n'"line0.png" ] && [ -f out/-dash0.png ] && [ -f "out/plain 0.png" ] || fail "awkward names were lost: $(ls out)"
[ "$(grep -c '^OK: ' log.txt)" = "$total" ] || fail "not one OK line per photo"

# A list with one path a line: names with spaces and leading dashes, no option taken from them.
printf '%s\n' photos/-dash0.* "photos/plain 1".* >list.txt
"$batch" --files-from list.txt -f png -o listed >/dev/null || fail "the line list failed"
[ "$(count listed)" = 2 ] || fail "the line list wrote $(ls listed)"

# A folder in the list stands for its image files, as on the command line.
printf 'photos\n' | "$batch" --files-from - -f png -o foldered >/dev/null || fail "a folder in the list failed"
[ "$(count foldered)" = "$total" ] || fail "a folder in the list wrote $(count foldered) files, not $total"

# A name that is not UTF-8 comes back escaped and flagged in the JSON log.
rc=0; printf 'caf\xe9.png\n' | "$batch" --files-from - --log jsonl -o latin >latin.jsonl 2>/dev/null || rc=$?
[ "$rc" = 1 ] && grep -qF '{"source":"caf\\xE9.png",' latin.jsonl && grep -qF '"source_escaped":true}' latin.jsonl ||
  fail "a name that is not UTF-8: status $rc, $(cat latin.jsonl)"

# A list that cannot be read: bad usage, and nothing written.
rc=0; "$batch" --files-from missing.txt -o none 2>err.txt || rc=$?
[ "$rc" = 2 ] && grep -q "cannot read the list missing.txt" err.txt && [ ! -e none ] ||
  fail "a missing list: status $rc, $(cat err.txt)"

# Several processes, one worker each, into one output folder, the results as JSON lines.
find photos -type f ! -name '.*' -print0 |
  xargs -0 -n 5 -P 2 "$batch" --jobs 1 -f png --log jsonl -o shared -- >results.jsonl ||
  fail "the xargs recipe failed"
[ "$(count shared)" = "$total" ] || fail "xargs wrote $(count shared) files, not $total"
[ "$(wc -l <results.jsonl)" = "$total" ] || fail "not one JSON line per photo"
[ "$(grep -c '"outcome":"created"' results.jsonl)" = "$total" ] || fail "not every photo created: $(head -3 results.jsonl)"
# Again: every output is there and kept, so each process exits 1 and xargs 123.
rc=0
find photos -type f ! -name '.*' -print0 |
  xargs -0 -n 5 -P 2 "$batch" --jobs 1 -f png --log jsonl -o shared -- >again.jsonl 2>/dev/null || rc=$?
[ "$rc" = 123 ] || fail "a second xargs run: status $rc, not 123"
[ "$(grep -c '"outcome":"exists"' again.jsonl)" = "$total" ] || fail "not every output reported as existing"
if command -v python3 >/dev/null; then
  python3 -c 'import json, sys
for line in open(sys.argv[1], encoding="utf-8"): json.loads(line)' results.jsonl || fail "a line is not JSON"
fi

# Numbered outputs from several runs: each run starts where the one before it ends.
find photos -type f ! -name '.*' -print0 | sort -z >all.list
split -t '\0' -n l/3 all.list part.
start=1
for part in part.*; do
  "$batch" -0 --files-from "$part" --jobs 1 -f png --rename 'trip-####' --start "$start" -o numbered >/dev/null &
  start=$((start + $(tr -cd '\0' <"$part" | wc -c)))
done
wait
[ "$(count numbered)" = "$total" ] || fail "the numbered runs wrote $(count numbered) files, not $total"
[ -f "numbered/trip-$(printf %04d "$total").png" ] || fail "the numbers do not run from 1 to $total: $(ls numbered | tail -2)"
exit $status
