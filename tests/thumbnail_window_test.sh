#!/usr/bin/env bash
# The thumbnail view in the real program on a virtual X display, driven by real key
# presses: Enter shows the folder's thumbnails in place of the image, Right and Enter open
# the next one as a step (its trace line printed), and the image view is back with it.
set -euo pipefail
viewer=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/photos"
vips black "$work/black.v" 600 400 --bands 3
vips linear "$work/black.v" "$work/photos/a.png" "1 1 1" "255 0 0" --uchar
vips linear "$work/black.v" "$work/photos/b.png" "1 1 1" "255 0 255" --uchar
rm "$work/black.v"
echo "not an image" > "$work/photos/c.png"
grab=$(dirname "$viewer")/pelmora-grab

# The share of the screen in one colour.
share() {
  vips relational_const "$1" "$work/eq.v" equal "$2"
  vips bandbool "$work/eq.v" "$work/all.v" and
  vips avg "$work/all.v" | awk '{printf "%.4f", $1 / 255}'
}

XDG_CACHE_HOME="$work/cache" xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -e
  cd "$5"
  "$1" "$2" > "$5/out.txt" & viewer=$!
  trap "kill $viewer 2>/dev/null; wait $viewer 2>/dev/null || true" EXIT
  "$3" "$5/image.png" --wait-title "Pelmora: a.png" --timeout 30
  window=$(xdotool search --sync --name "Pelmora: a.png" | head -1)
  xdotool windowfocus --sync "$window"
  xdotool key Return
  # The thumbnails are made in the background: wait for the cache to hold both.
  for i in $(seq 100); do [ "$(ls "$5/cache/thumbnails/normal" 2>/dev/null | wc -l)" -ge 2 ] && break; sleep 0.1; done
  "$3" "$5/grid.png" --wait-title "Pelmora: a.png" --timeout 30
  xdotool key Right Return
  "$3" "$5/opened.png" --wait-title "Pelmora: b.png" --timeout 30
' _ "$viewer" "$work/photos/a.png" "$grab" "" "$work"

red="255 0 0" magenta="255 0 255"
echo "image view: red $(share "$work/image.png" "$red")"
echo "grid: red $(share "$work/grid.png" "$red"), magenta $(share "$work/grid.png" "$magenta")"
echo "opened: magenta $(share "$work/opened.png" "$magenta")"
# Both thumbnails are on screen, small; the opened image fills much of the window again.
awk -v r="$(share "$work/grid.png" "$red")" -v m="$(share "$work/grid.png" "$magenta")" \
  'BEGIN { exit !(r > 0.002 && r < 0.05 && m > 0.002 && m < 0.05) }'
awk -v m="$(share "$work/opened.png" "$magenta")" 'BEGIN { exit !(m > 0.3) }'
grep -qx "Name: b.png" "$work/out.txt"
echo "thumbnail window test passed"
