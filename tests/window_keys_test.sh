#!/usr/bin/env bash
# The real viewer in a real window on a virtual X display, driven by keys: 1 shows the
# image at actual size around its middle and F goes back to fit; Delete (answered Yes)
# moves the file to a trash in a temporary home, and the next image takes its place.
set -euo pipefail
viewer=$1
grab=$(dirname "$viewer")/pelmora-grab
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/photos" "$work/home/data" "$work/config"

# A green 3000 x 2000 image with a magenta 600 x 400 block in its middle, and another.
vips black "$work/b.v" 3000 2000 --bands 3
vips linear "$work/b.v" "$work/green.v" "1 1 1" "0 255 0" --uchar
vips black "$work/m.v" 600 400 --bands 3
vips linear "$work/m.v" "$work/magenta.v" "1 1 1" "255 0 255" --uchar
vips insert "$work/green.v" "$work/magenta.v" "$work/photos/big.png" 1200 800
vips copy "$work/green.v" "$work/photos/other.png"
rm "$work"/*.v

export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/config
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -u
  viewer=$1 grab=$2 work=$3
  "$viewer" "$work/photos/big.png" & pid=$!
  trap "kill $pid 2>/dev/null; wait $pid 2>/dev/null" EXIT
  shot() { "$grab" "$work/$1.png" --wait-title "$2" --timeout 30; }
  keys() {
    window=$(xdotool search --sync --name "Pelmora: big.png" | head -1)
    xdotool windowfocus --sync "$window" key --delay 100 "$@"
  }
  shot fit "Pelmora: big.png"
  keys 1
  shot actual "Pelmora: big.png"
  keys f
  shot refit "Pelmora: big.png"
  keys Delete
  sleep 1
  xdotool key y   # the question: Yes
  shot next "Pelmora: other.png"
' _ "$viewer" "$grab" "$work"

magenta() {
  vips relational_const "$work/$1.png" "$work/eq.v" equal "255 0 255"
  vips bandbool "$work/eq.v" "$work/all.v" and
  vips avg "$work/all.v" | awk '{printf "%.3f", $1 / 255}'
}
fit=$(magenta fit) actual=$(magenta actual) refit=$(magenta refit)
echo "magenta share: fit $fit, actual size $actual, fit again $refit"
# At actual size the 600 x 400 block fills 23 % of the screen, fitted about 3 %.
awk -v a="$actual" -v f="$fit" -v r="$refit" 'BEGIN { exit !(a > 0.2 && f < 0.06 && f > 0.01 && r == f) }'
[ ! -e "$work/photos/big.png" ] || { echo "big.png is still in its folder"; exit 1; }
[ -f "$work/home/data/Trash/files/big.png" ] || { echo "big.png is not in the trash"; exit 1; }
[ -f "$work/photos/other.png" ]
echo "big.png moved to the trash; other.png shown"
