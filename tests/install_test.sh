#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the tree: exactly the programs,
# their manual pages, the desktop entry and the icons, each usable.
set -euo pipefail
cmake=$1 build=$2 with_batch=$3
prefix=$(mktemp -d)
# The build's install_manifest.txt tells what a real install put where (for uninstalling):
# it is put back as it was.
manifest=$build/install_manifest.txt
saved=$prefix.manifest
if [ -e "$manifest" ]; then cp "$manifest" "$saved"; fi
restore() { if [ -e "$saved" ]; then mv "$saved" "$manifest"; else rm -f "$manifest"; fi; rm -rf "$prefix"; }
trap restore EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null

status=0
fail() { echo "FAIL: $*" >&2; status=1; }

programs=(pelmora)
[ "$with_batch" = 1 ] && programs+=(pelmora-batch)
sizes=(16 22 24 32 48 64 128 256)
expected=(share/applications/pelmora.desktop share/icons/hicolor/scalable/apps/pelmora.svg)
for p in "${programs[@]}"; do expected+=("bin/$p" "share/man/man1/$p.1"); done
for s in "${sizes[@]}"; do expected+=("share/icons/hicolor/${s}x$s/apps/pelmora.png"); done

diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort) ||
  fail "installed files (>) differ from the expected ones (<)"

for p in "${programs[@]}"; do
  [ -x "$prefix/bin/$p" ] || fail "bin/$p is not executable"
  page=$prefix/share/man/man1/$p.1
  grep -q '^\.TH ' "$page" || fail "$p.1 is not a manual page"
  ! grep -q '@[A-Z_]*@' "$page" || fail "$p.1 has an unreplaced @VARIABLE@"
done

report=$(desktop-file-validate "$prefix/share/applications/pelmora.desktop" 2>&1) || true
[ -z "$report" ] || fail "desktop-file-validate: $report"

for s in "${sizes[@]}"; do
  icon=$prefix/share/icons/hicolor/${s}x$s/apps/pelmora.png
  size=$(vipsheader -f width "$icon")x$(vipsheader -f height "$icon") || size=unreadable
  [ "$size" = "${s}x$s" ] || fail "${s}x$s icon is $size"
done
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/pelmora.svg" || fail "scalable icon is not SVG"
exit $status
