#!/usr/bin/env bash
# Installs what is missing, builds what it runs (the viewer, the screenshot helper and the
# sample images) and opens the viewer on FILE-OR-FOLDER (default: the bundled sample
# folder). Without a display it runs the viewer on a virtual one (Xvfb) and saves a
# screenshot of what it shows.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:-$root/build/samples}
[ -e "$target" ] || [ "$target" = "$root/build/samples" ] || { echo "No such file or folder: $target" >&2; exit 2; }
target=$(realpath -s "$target" 2>/dev/null || echo "$target")
bash "$root/scripts/build.sh" pelmora pelmora-grab samples

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$root/build/pelmora" "$target"
fi

shot="$root/build/pelmora-screenshot.png"
echo "No display found: running Pelmora on a virtual display (Xvfb) instead."
bash "$root/scripts/xvfb-screenshot.sh" "$root/build/pelmora" "$target" "$shot" "Pelmora"
echo "Screenshot of the viewer saved to: $shot"
