#!/usr/bin/env bash
# pelmora-batch as a user runs it: the log on standard output in list order, the exit
# status, the dry run, bad usage, a progress bar only on a terminal, the same files with
# one worker as with several, and a reader that goes away mid-run.
set -euo pipefail
batch=$1 samples=$2
source "$(dirname "${BASH_SOURCE[0]}")/support/shell_test.sh"

# run STATUS ARG...: runs the program, its output in stdout and stderr; checks the status.
run() {
  local want=$1 rc=0
  shift
  timeout 120 "$batch" "$@" >stdout 2>stderr || rc=$?
  [ "$rc" = "$want" ] || fail "$*: exit status $rc, not $want; standard error: $(cat stderr)"
}

mapfile -t names < <(cd "$samples" && ls | grep -v '^\.' | sort)
[ "${#names[@]}" -ge 6 ] || { echo "too few samples in $samples"; exit 1; }

# Every sample converted: one line each, in name order, and one PNG each.
run 0 -f png --jobs 2 -o out "$samples"
diff <(printf 'OK: %s created.\n' "${names[@]}") stdout || fail "the log is not one OK line per sample in order"
[ ! -s stderr ] || fail "standard error is not a terminal, yet got: $(cat stderr)"
for n in "${names[@]}"; do
  [ "$(head -c 8 "out/${n%.*}.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "out/${n%.*}.png is not a PNG"
done

# One worker gives the same files, in every format (with two, libvips gets fewer threads
# per image).
run 0 -f png --jobs 1 -o one "$samples"
diff -r out one >/dev/null || fail "one worker and two gave different files"
for format in jpg tif jp2 gif bmp; do
  run 0 -f "$format" --jobs 1 -o "one-$format" "$samples"
  run 0 -f "$format" --jobs 2 -o "two-$format" "$samples"
  diff -r "one-$format" "two-$format" >/dev/null || fail "one worker and two gave different $format files"
done

# Again without --overwrite: every entry skipped, status 1; with it, replaced.
run 1 -f png -o out "$samples"
diff <(printf 'Error: %s already exists\n' "${names[@]}") stdout || fail "existing outputs are not reported in order"
grep -q "not done" stderr || fail "skipped entries are not summed up on standard error"
run 0 -f png --overwrite -o out "$samples/${names[0]}"
[ "$(cat stdout)" = "Warning: ${names[0]} already exists. Overwrited." ] || fail "--overwrite: $(cat stdout)"

# A file that is no image fails, the others are done.
printf 'not an image' >broken.png
run 1 --longest 32 -o small broken.png "$samples/${names[1]}"
diff <(printf 'Error: broken.png cannot be read\nOK: %s created.\n' "${names[1]}") stdout || fail "a broken file: $(cat stdout)"

# A JPEG cut off at 1,000 bytes is written from what could be read, reported damaged, status 1.
jpeg=$(ls "$samples"/*.jpg | head -n 1)
head -c 1000 "$jpeg" >cut.jpg
run 1 -f png -o damaged cut.jpg
[ "$(cat stdout)" = "Warning: cut.jpg is damaged: only part of it could be read." ] || fail "a cut-off JPEG: $(cat stdout)"
[ -s damaged/cut.png ] || fail "a cut-off JPEG gave no output"
grep -q "damaged" stderr || fail "damaged entries are not summed up on standard error"
run 1 -f png --log jsonl -o damaged2 cut.jpg
grep -q '"outcome":"damaged"' stdout || fail "--log jsonl does not say damaged: $(cat stdout)"

# HEIF, AVIF and JPEG XL, whose loaders come in only when a file needs them.
for type in heic avif jxl; do vips copy "$jpeg" "$type.$type" || fail "vips cannot write .$type"; done
run 0 -f png -o modular heic.heic avif.avif jxl.jxl
[ "$(ls modular | wc -l)" = 3 ] || fail "HEIF, AVIF and JPEG XL sources: $(cat stdout)"

# Renamed copies keep the sources' bytes and extensions.
run 0 --copy --rename 'copy-##' --start 9 -o copies "$samples/${names[0]}" "$samples/${names[1]}"
[ ! -s stdout ] || fail "copies logged: $(cat stdout)"
cmp -s copies/copy-09."${names[0]##*.}" "$samples/${names[0]}" || fail "the first copy is not copy-09 with the source's bytes"
cmp -s copies/copy-10."${names[1]##*.}" "$samples/${names[1]}" || fail "the second copy is not copy-10"

# The dry run names each output and writes nothing.
run 0 --dry-run -f gif --rename 'p-$N-###' -o dry "$samples"
[ "$(head -n 1 stdout)" = "$samples/${names[0]} -> dry/p-${names[0]%.*}-001.gif" ] || fail "dry run said: $(head -n 1 stdout)"
[ "$(wc -l <stdout)" = "${#names[@]}" ] || fail "the dry run does not list every entry"
[ ! -e dry ] || fail "the dry run made the output folder"

# No image files, in a folder or in an empty list: nothing to do, and no output folder made.
mkdir -p empty
run 0 -o nothing empty
: | timeout 60 "$batch" --files-from - -o nothing >/dev/null 2>&1 || fail "an empty list failed"
[ ! -e nothing ] || fail "a job without image files made the output folder"

# Bad usage: status 2, a message, nothing written.
for args in "-o bad --size 0x10 $samples" "-o bad --rename photo $samples" "-o bad -f webp $samples" "-o bad -q 200 $samples" "-o bad"; do
  read -ra argv <<<"$args"
  run 2 "${argv[@]}"
  grep -q "^pelmora-batch: " stderr || fail "$args: no message"
  [ ! -e bad ] || fail "$args: wrote the output folder"
done

# On a terminal, standard error shows a progress bar that ends full.
if command -v script >/dev/null; then
  script -qec "$batch -f png --overwrite -o out $samples" /dev/null >tty.txt </dev/null || fail "the run on a terminal failed"
  grep -q "\[#* *\] 1/${#names[@]}" tty.txt || fail "no progress bar on a terminal"
  grep -q "\[#*\] ${#names[@]}/${#names[@]}" tty.txt || fail "the progress bar does not end full"
fi

# A reader that goes away stops the run after the entries in hand, leaving whole files only.
rm -rf out
set +o pipefail
"$batch" -f png --jobs 2 -o out "$samples" "$samples" "$samples" 2>/dev/null | head -n 1 >/dev/null
set -o pipefail
[ -z "$(find out -name '.*' ! -name . 2>/dev/null)" ] || fail "a closed pipe left temporary files: $(ls -a out)"
exit $status
