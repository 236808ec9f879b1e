#!/usr/bin/env bash
# Starts the real viewer in a real window on a virtual X display and checks that the
# screen shows its image: a magenta picture must cover a good part of it.
set -euo pipefail
viewer=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
vips black "$work/black.v" 600 400 --bands 3
vips linear "$work/black.v" "$work/magenta.png" "1 1 1" "255 0 255" --uchar
rm "$work/black.v"

bash "$(dirname "$0")/../scripts/xvfb-screenshot.sh" "$viewer" "$work" "$work/shot.png" "Pelmora: magenta.png"

vips relational_const "$work/shot.png" "$work/eq.v" equal "255 0 255"
vips bandbool "$work/eq.v" "$work/all.v" and
fraction=$(vips avg "$work/all.v" | awk '{printf "%.3f", $1 / 255}')
echo "magenta share of the screen: $fraction"
awk -v f="$fraction" 'BEGIN { exit !(f > 0.3) }'
