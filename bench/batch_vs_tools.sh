#!/usr/bin/env bash
# batch_vs_tools.sh [CORPUS_DIR]
#
# Our command-line batch converter, pelmora-batch, against the command-line tools people use
# for the same jobs, on the same photos in the same run. Seven jobs, all from the JPEG photos:
#   1  JPEG, quality 75, longest side 1024      5  GIF (256 colours), longest side 1024
#   2  PNG, full size                           6  BMP (24-bit), full size
#   3  TIFF (deflate), full size                7  JPEG, quality 75, exactly 640 x 480
#   4  JPEG 2000, quality 75, full size            (aspect ignored)
# Tools: pelmora-batch with --jobs <all cores> and with --jobs 1; libvips (vipsthumbnail for
# the resize jobs, else `vips copy` once per photo in a shell loop); ImageMagick's mogrify;
# GraphicsMagick's `gm mogrify`. Each peer runs twice: as one process (its default), and in
# its best mode on this machine, one process per core on equal parts of the list through
# `xargs -P`. Missing tools are installed from Debian's packages
# (libvips-tools, imagemagick, graphicsmagick, time). A tool that cannot do a job, fails, or
# does not write one output per photo is marked in the table instead of being timed.
#
# Measured per tool and job, whole processes with start-up: wall time (the median over
# ROUNDS rounds), images per second, CPU seconds (user + system, all processes of the run,
# median over rounds) and peak memory (the largest max RSS of any single process of the
# run, the maximum over rounds), all by /usr/bin/time around one `bash -c` running the
# command; that bash waits for its children, so its CPU times include theirs and its max RSS
# is the largest of theirs. Output: the outputs' total size. For each job, "fastest peer /
# this" on our rows is the wall time of the fastest other tool in its fastest mode divided by
# ours: above 1 we are ahead. PSNR (with PSNR_PHOTOS > 0, ImageMagick's compare): the lowest,
# over the first PSNR_PHOTOS photos, of our outputs against libvips' one-process output,
# "same" when identical. Prints Markdown: a line on
# the machine and one on the photos, then one section per job with its table and commands.
#
# The photos: CORPUS_DIR/jpg (default /tmp/pelmora-corpus), built there by
# ../shared/bench/make_corpus.sh when missing (needs Debian's archive; takes a few minutes),
# else 24 synthetic 4000 x 3000 JPEGs drawn with vips into SYNTHETIC_DIR. They are read
# into the page cache first; outputs go to a fresh folder under TMPDIR (default /tmp) that
# is emptied after every run (full-size BMPs of 24 photos take about 1.5 GB).
#
# Environment:
#   BUILD_DIR      build folder holding pelmora-batch (default: the repository's build/)
#   PELMORA_BATCH  the pelmora-batch program to time (default: BUILD_DIR/pelmora-batch)
#   ROUNDS         rounds per tool and job (default 1); each round takes every job and tool
#                  in turn, so a busy spell of the machine spreads over all of them
#   COUNT          number of photos (default 24, all)
#   JOBS           which jobs to run (default "1 2 3 4 5 6 7"), e.g. JOBS="1 2 7"
#   TOOLS          which tools to run (default all): pelmora_all pelmora_one vips vips_split
#                  imagemagick imagemagick_split graphicsmagick graphicsmagick_split
#   PELMORA_BEFORE another pelmora-batch (say, an earlier build) run with --jobs <all cores>
#                  in turn with the others, as the tool pelmora_before
#   PSNR_PHOTOS    photos whose outputs are compared with libvips' (default 3; 0: none)
#   SYNTHETIC_DIR  (default /tmp/pelmora-synthetic-12mp), NO_CORPUS_BUILD=1 to skip building
#                  the corpus
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(dirname "$here")
build=${BUILD_DIR:-$repo/build}
pelmora=${PELMORA_BATCH:-$build/pelmora-batch}
corpus=${1:-/tmp/pelmora-corpus}
rounds=${ROUNDS:-1}
count=${COUNT:-24}
read -r -a job_ids <<<"${JOBS:-1 2 3 4 5 6 7}"
synthetic=${SYNTHETIC_DIR:-/tmp/pelmora-synthetic-12mp}
make_corpus=$repo/../shared/bench/make_corpus.sh
cores=$(nproc)

say() { printf '%s\n' "$*" >&2; }

# --- Jobs ---------------------------------------------------------------------------------
# id | output format (also the output extension) | resize: "", "longest N" or "exact WxH" | title

job_table=(
    "1|jpg|longest 1024|JPEG to JPEG, quality 75, longest side 1024"
    "2|png||JPEG to PNG, full size"
    "3|tif||JPEG to TIFF (deflate), full size"
    "4|jp2||JPEG to JPEG 2000, quality 75, full size"
    "5|gif|longest 1024|JPEG to GIF (256 colours), longest side 1024"
    "6|bmp||JPEG to BMP (24-bit), full size"
    "7|jpg|exact 640x480|JPEG to JPEG, quality 75, exactly 640 x 480 (aspect ignored)"
)
declare -A job_line
for line in "${job_table[@]}"; do job_line[${line%%|*}]=$line; done
for id in "${job_ids[@]}"; do
    [ -n "${job_line[$id]:-}" ] || { say "No job '$id' (JOBS takes numbers from 1 to 7)."; exit 1; }
done

# --- Tools --------------------------------------------------------------------------------
# Each tool has a command_<tool> FORMAT RESIZE that prints the bash it runs for a job: it
# runs in the photo folder, with the photos' file names as "$@" and a fresh empty output
# folder in $OUT.

[ -x "$pelmora" ] || { say "No $pelmora: build pelmora-batch first (or set BUILD_DIR or PELMORA_BATCH)."; exit 1; }

packages=()
command -v vipsthumbnail >/dev/null || packages+=(libvips-tools)
command -v mogrify >/dev/null || packages+=(imagemagick)
command -v gm >/dev/null || packages+=(graphicsmagick)
[ -x /usr/bin/time ] || packages+=(time)
if [ ${#packages[@]} -gt 0 ]; then
    say "Installing ${packages[*]}..."
    sudo=; [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get install -y --no-install-recommends "${packages[@]}" >&2 ||
        { $sudo apt-get update >&2 && $sudo apt-get install -y --no-install-recommends "${packages[@]}" >&2; } ||
        say "Could not install ${packages[*]}: what is missing is left out."
fi
for needed in vips vipsheader vipsthumbnail /usr/bin/time; do
    command -v "$needed" >/dev/null || { say "$needed is missing (install libvips-tools and time)."; exit 1; }
done

tools=(pelmora_all pelmora_one vips vips_split imagemagick imagemagick_split graphicsmagick graphicsmagick_split)
declare -A label=(
    [pelmora_all]="pelmora-batch --jobs $cores" [pelmora_one]="pelmora-batch --jobs 1"
    [vips]=libvips [imagemagick]=ImageMagick [graphicsmagick]=GraphicsMagick
    [vips_split]="libvips, $cores processes" [imagemagick_split]="ImageMagick, $cores processes"
    [graphicsmagick_split]="GraphicsMagick, $cores processes"
)
if [ -n "${PELMORA_BEFORE:-}" ]; then
    [ -x "$PELMORA_BEFORE" ] || { say "No $PELMORA_BEFORE."; exit 1; }
    tools=(pelmora_before "${tools[@]}")
    label[pelmora_before]="pelmora-batch --jobs $cores, before"
fi
if [ -n "${TOOLS:-}" ]; then
    read -r -a chosen <<<"$TOOLS"
    [ -z "${PELMORA_BEFORE:-}" ] || chosen=(pelmora_before "${chosen[@]}")
    for tool in "${chosen[@]}"; do
        [ -n "${label[$tool]:-}" ] || { say "No tool '$tool'."; exit 1; }
    done
    tools=("${chosen[@]}")
fi
declare -A installed=([pelmora_all]=1 [pelmora_one]=1 [pelmora_before]=1)
command -v vipsthumbnail >/dev/null && installed[vips]=1 && installed[vips_split]=1
command -v mogrify >/dev/null && installed[imagemagick]=1 && installed[imagemagick_split]=1
command -v gm >/dev/null && installed[graphicsmagick]=1 && installed[graphicsmagick_split]=1

is_peer() { [[ $1 != pelmora_* ]]; }

# Encoder settings as close to ours as each tool allows: JPEG and JPEG 2000 at quality 75;
# PNG at zlib level 2 over the "up" row filter (ImageMagick's and GraphicsMagick's PNG quality
# 22 means exactly that: tens = zlib level, units = filter, 2 = up); TIFF with deflate;
# BMP at 24 bits per pixel (libvips has no BMP writer of its own: `vips copy` writes it through
# its ImageMagick saver); GIF with each tool's own 256-colour quantiser.
vips_options() {
    case $1 in
        jpg | jp2) echo "[Q=75]" ;;
        png) echo "[compression=2,filter=up]" ;;
        tif) echo "[compression=deflate]" ;;
    esac
}
magick_options() {
    case $1 in
        jpg | jp2) echo " -quality 75" ;;
        png) echo " -quality 22" ;;
        tif) echo " -compress zip" ;;
        bmp) echo " -type TrueColor" ;;
    esac
}

pelmora_command() {  # pelmora_command THREADS FORMAT RESIZE
    local quality='' size=''
    case $2 in jpg | jp2) quality=" -q 75" ;; esac
    case $3 in
        longest*) size=" --longest ${3#longest }" ;;
        exact*) size=" --size ${3#exact }" ;;
    esac
    echo "pelmora-batch --jobs $1 -f $2$quality$size -o \"\$OUT\" \"\$@\""
}
command_pelmora_all() { pelmora_command "$cores" "$@"; }
command_pelmora_one() { pelmora_command 1 "$@"; }
command_pelmora_before() { pelmora_command "$cores" "$@" | sed 's/^pelmora-batch/pelmora-batch-before/'; }

command_vips() {
    case $2 in
        longest*) echo "vipsthumbnail -s ${2#longest } -o \"\$OUT/%s.$1$(vips_options "$1")\" \"\$@\"" ;;
        exact*) echo "vipsthumbnail -s '${2#exact }!' -o \"\$OUT/%s.$1$(vips_options "$1")\" \"\$@\"" ;;
        *) echo "for f in \"\$@\"; do vips copy \"\$f\" \"\$OUT/\${f%.*}.$1$(vips_options "$1")\"; done" ;;
    esac
}

magick_resize() {
    case $1 in
        longest*) echo " -resize ${1#longest }x${1#longest }" ;;
        exact*) echo " -resize '${1#exact }!'" ;;
    esac
}
command_imagemagick() {
    echo "mogrify -path \"\$OUT\" -format $1$(magick_resize "$2")$(magick_options "$1") \"\$@\""
}
command_graphicsmagick() {
    echo "gm mogrify -output-directory \"\$OUT\" -format $1$(magick_resize "$2")$(magick_options "$1") \"\$@\""
}

# A peer's best mode here: one process per core, each on an equal part of the list.
split_command() {  # split_command TOOL FORMAT RESIZE
    local per=$(((${#names[@]} + cores - 1) / cores))
    echo "printf '%s\\0' \"\$@\" | xargs -0 -n $per -P $cores bash -c $(printf '%q' "$("command_$1" "$2" "$3")") _"
}
command_vips_split() { split_command vips "$@"; }
command_imagemagick_split() { split_command imagemagick "$@"; }
command_graphicsmagick_split() { split_command graphicsmagick "$@"; }

# --- Photos -------------------------------------------------------------------------------

count_jpegs() { find "$1" -maxdepth 1 -name '*.jpg' 2>/dev/null | wc -l; }

synthesise() {
    mkdir -p "$synthetic"
    local t i seed band; t=$(mktemp -d)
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
    kind="real photos from $source_dir"
else
    say "Drawing 24 synthetic 12 MP JPEGs in $synthetic..."
    synthesise
    source_dir=$synthetic
    kind="synthetic photos from $source_dir"
fi
mapfile -t names < <(cd "$source_dir" && find . -maxdepth 1 -name '*.jpg' -printf '%f\n' | sort | head -n "$count")
[ ${#names[@]} -gt 0 ] || { say "No photos in $source_dir."; exit 1; }
(cd "$source_dir" && cat "${names[@]}" >/dev/null)  # into the page cache: no one pays for the first read

# --- Runs ---------------------------------------------------------------------------------

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
ln -s "$(realpath "$pelmora")" "$work/bin/pelmora-batch"
[ -z "${PELMORA_BEFORE:-}" ] || ln -s "$(realpath "$PELMORA_BEFORE")" "$work/bin/pelmora-batch-before"

declare -A walls cpus rss bytes note psnr  # by "job/tool": walls and CPU seconds of each round, max RSS (KiB),
                                          # output bytes, trouble, PSNR against libvips
psnr_photos=${PSNR_PHOTOS:-3}
for id in "${job_ids[@]}"; do
    for tool in "${tools[@]}"; do
        [ -n "${installed[$tool]:-}" ] || note[$id/$tool]="not installed"
    done
done

first_error() { grep -m 1 . "$work/err" | cut -c 1-140 | tr '|`' '/'"'"; }

# measure KEY FORMAT SCRIPT: one timed run of SCRIPT in an empty output folder, then checks
# that every photo gave a non-empty OUT/<name>.FORMAT.
measure() {
    local key=$1 format=$2 script=$3 out=$work/out rc=0 made wall user sys max_rss
    rm -rf "$out" && mkdir "$out" && sync
    (cd "$source_dir" && OUT=$out PATH=$work/bin:$PATH \
        /usr/bin/time -f '%e %U %S %M' -o "$work/time" bash -c "$script" _ "${names[@]}" \
        >/dev/null 2>"$work/err") || rc=$?
    made=$(find "$out" -maxdepth 1 -type f -name "*.$format" -size +0c | wc -l)
    bytes[$key]=$(find "$out" -maxdepth 1 -type f -name "*.$format" -printf '%s\n' | awk '{ t += $1 } END { print t + 0 }')
    if [ "$psnr_photos" -gt 0 ] && [ ! -d "$work/kept/$key" ]; then  # the first round's outputs, for PSNR
        mkdir -p "$work/kept/$key"
        for name in "${names[@]:0:$psnr_photos}"; do
            [ ! -f "$out/${name%.*}.$format" ] || mv "$out/${name%.*}.$format" "$work/kept/$key/"
        done
    fi
    rm -rf "$out"
    if [ "$rc" -ne 0 ]; then
        note[$key]="failed (exit status $rc): $(first_error)"
    elif [ "$made" -ne ${#names[@]} ]; then
        note[$key]="wrong output count: $made for ${#names[@]} photos"
    else
        read -r wall user sys max_rss < <(tail -n 1 "$work/time")
        walls[$key]+="$wall "
        cpus[$key]+="$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }') "
        [ "${rss[$key]:-0}" -ge "$max_rss" ] || rss[$key]=$max_rss
    fi
}

load_start=$(cut -d ' ' -f 1-3 /proc/loadavg)
for round in $(seq 1 "$rounds"); do
    for id in "${job_ids[@]}"; do
        IFS='|' read -r _ format resize _ <<<"${job_line[$id]}"
        for tool in "${tools[@]}"; do
            [ -z "${note[$id/$tool]:-}" ] || continue  # cannot do it: no more rounds
            say "round $round of $rounds, job $id: ${label[$tool]}"
            measure "$id/$tool" "$format" "$("command_$tool" "$format" "$resize")"
        done
    done
done

# --- Quality ------------------------------------------------------------------------------

# The lowest PSNR of a tool's kept outputs against libvips' one-process ones: "same" when
# every pair is identical in its pixels, "-" when there is nothing to compare.
lowest_psnr() {  # lowest_psnr JOB TOOL
    local mine=$work/kept/$1/$2 theirs=$work/kept/$1/vips file value lowest=''
    [ -d "$mine" ] && [ -d "$theirs" ] && command -v compare >/dev/null || { echo -; return; }
    for file in "$theirs"/*; do
        [ -f "$mine/${file##*/}" ] || { echo -; return; }
        # compare prints the PSNR on standard error ("inf" or 0 for identical pixels).
        value=$(compare -metric PSNR "$mine/${file##*/}" "$file" null: 2>&1 >/dev/null | awk '{ print $1 }')
        case $value in inf | 0) value=999 ;; esac
        if [ -z "$lowest" ] || awk -v a="$value" -v b="$lowest" 'BEGIN { exit !(a < b) }'; then lowest=$value; fi
    done
    if [ "$lowest" = 999 ]; then echo same; else printf '%.1f dB\n' "$lowest"; fi
}
if [ "$psnr_photos" -gt 0 ]; then
    for id in "${job_ids[@]}"; do
        for tool in "${tools[@]}"; do
            is_peer "$tool" || psnr[$id/$tool]=$(lowest_psnr "$id" "$tool")
        done
    done
fi

# --- Report -------------------------------------------------------------------------------

median() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
calc() { awk "BEGIN { printf \"$1\", $2 }"; }

print_job() {  # print_job ID
    local id=$1 format resize title tool key best='' wall ratio
    IFS='|' read -r _ format resize title <<<"${job_line[$id]}"
    for tool in "${tools[@]}"; do
        key=$id/$tool
        if is_peer "$tool" && [ -z "${note[$key]:-}" ]; then
            wall=$(median "${walls[$key]}")
            if [ -z "$best" ] || awk -v a="$wall" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$wall; fi
        fi
    done
    echo "### $id. $title"
    echo
    echo "| Tool | Wall (s) | Images/s | CPU (s) | Peak RSS (MiB) | Output (MiB) | PSNR vs libvips | Fastest peer / this | Notes |"
    echo "|---|---:|---:|---:|---:|---:|---:|---:|---|"
    for tool in "${tools[@]}"; do
        key=$id/$tool
        if [ -n "${note[$key]:-}" ]; then
            echo "| ${label[$tool]} | - | - | - | - | - | - | | ${note[$key]} |"
            continue
        fi
        wall=$(median "${walls[$key]}")
        ratio=
        if ! is_peer "$tool"; then
            if [ -n "$best" ]; then ratio=$(calc '%.2f' "$best / $wall"); else ratio="no peer"; fi
        fi
        echo "| ${label[$tool]} | $wall | $(calc '%.2f' "${#names[@]} / $wall") |" \
            "$(calc '%.1f' "$(median "${cpus[$key]}")") | $(calc '%.0f' "${rss[$key]} / 1024") |" \
            "$(calc '%.1f' "${bytes[$key]} / 1048576") | ${psnr[$key]:-} | $ratio | |"
    done
    echo
    echo "Commands, run in the photo folder with the photos as \`*.jpg\` and an empty output folder as \`\$OUT\`:"
    echo
    for tool in "${tools[@]}"; do
        echo "- ${label[$tool]}: \`$("command_$tool" "$format" "$resize" | sed 's/"\$@"/*.jpg/')\`"
    done
    echo
}

# version PROGRAM NAME COMMAND...: "NAME x.y.z" from what COMMAND prints.
version() {
    if command -v "$1" >/dev/null; then "${@:3}" | grep -o -m 1 "$2 [^ ]*"; else echo "$2 not installed"; fi
}
read -r pixels smallest largest < <(cd "$source_dir" && for name in "${names[@]}"; do
    echo $(($(vipsheader -f width "$name") * $(vipsheader -f height "$name")))
done | sort -n | awk '{ total += $1; v[NR] = $1 } END { print total / 1e6, v[1] / 1e6, v[NR] / 1e6 }')

echo "## pelmora-batch against command-line tools"
echo
echo "Machine: $cores cores ($(grep -m 1 'model name' /proc/cpuinfo | sed 's/.*: //')); libvips" \
    "$(vips --version | sed 's/^vips-//'); $(version mogrify ImageMagick mogrify -version);" \
    "$(version gm GraphicsMagick gm version)."
echo "Photos: ${#names[@]} JPEGs, $(calc '%.0f' "$pixels") megapixels in all" \
    "($(calc '%.1f' "$smallest") to $(calc '%.1f' "$largest") MP each), $kind."
echo "Wall and CPU times: the median of $rounds round(s); peak RSS: the largest process's, over all rounds."
echo "Fastest peer / this: the fastest other tool's wall time, in its fastest mode, over ours (above 1: we are ahead)."
echo "PSNR vs libvips: the lowest over the first $psnr_photos photos against libvips' one-process output."
echo "Load average (1, 5, 15 minutes): $load_start at the start, $(cut -d ' ' -f 1-3 /proc/loadavg) at the end."
echo
for id in "${job_ids[@]}"; do print_job "$id"; done
