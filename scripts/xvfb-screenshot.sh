#!/usr/bin/env bash
# xvfb-screenshot.sh VIEWER TARGET SHOT TITLE: runs the viewer on TARGET on a virtual
# display (Xvfb), waits for a window whose title contains TITLE to be shown and settled,
# saves the screen to SHOT and ends the viewer.
set -euo pipefail
viewer=$1 target=$2 shot=$3 title=$4
grab=$(dirname "$viewer")/pelmora-grab
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  "$1" "$2" & viewer=$!
  "$3" "$4" --wait-title "$5" --timeout 30; status=$?
  kill "$viewer" 2>/dev/null; wait "$viewer" 2>/dev/null
  exit $status' _ "$viewer" "$target" "$grab" "$shot" "$title"
