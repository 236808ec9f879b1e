#!/usr/bin/env bash
# Installs what is missing, builds, and opens the viewer on FILE-OR-FOLDER (default: the
# bundled sample folder). Without a display it runs the viewer on a virtual one (Xvfb)
# and saves a screenshot of what it shows.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:-$root/build/samples}
[ -e "$target" ] || [ "$target" = "$root/build/samples" ] || { echo "No such file or folder: $target" >&2; exit 2; }
target=$(realpath -s "$target" 2>/dev/null || echo "$target")
bash "$root/scripts/build.sh"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$root/build/pelmora" "$target"
fi

shot="$root/build/pelmora-screenshot.png"
echo "No display found: running Pelmora on a virtual display (Xvfb) instead."
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  "$1" "$2" & viewer=$!
  "$3" "$4" --wait-title "Pelmora" --timeout 30; status=$?
  kill "$viewer" 2>/dev/null; wait "$viewer" 2>/dev/null
  exit $status' _ "$root/build/pelmora" "$target" "$root/build/pelmora-grab" "$shot"
echo "Screenshot of the viewer saved to: $shot"
