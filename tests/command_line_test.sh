#!/usr/bin/env bash
# The viewer's command-line answers: --help and --version on standard output with status 0,
# without a display; an unknown option on standard error with status 2. None opens a window
# (one would keep the program running until the time-out).
set -euo pipefail
viewer=$1 version=$2
source "$(dirname "${BASH_SOURCE[0]}")/support/shell_test.sh"

# matches FILE PATTERN: an empty pattern asks for an empty file.
matches() { if [ -z "$2" ]; then [ ! -s "$1" ]; else grep -Eq -- "$2" "$1"; fi; }

# expect STATUS STDOUT-PATTERN STDERR-PATTERN ARG...
expect() {
  local want=$1 out=$2 err=$3 rc=0
  shift 3
  timeout 30 "${launch[@]}" "$viewer" "$@" >stdout 2>stderr || rc=$?
  [ "$rc" = "$want" ] || fail "$*: exit status $rc, not $want"
  matches stdout "$out" || fail "$*: standard output was: $(cat stdout)"
  matches stderr "$err" || fail "$*: standard error was: $(cat stderr)"
}

launch=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
for option in --help -h; do expect 0 'Usage: .*\[FILE\|FOLDER\.\.\.\]' '' "$option"; done
for option in --version -v; do expect 0 "^pelmora $version\$" '' "$option"; done

# An unknown option is refused before Qt needs a display, and also once Qt is up.
for launch in "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM" "env QT_QPA_PLATFORM=offscreen"; do
  read -ra launch <<<"$launch"
  expect 2 '' "Unknown option 'no-such-option'.*" --no-such-option
  grep -q -- "pelmora --help" stderr || fail "the unknown option's message does not point to --help"
done
# Qt's own options pass through to Qt.
mkdir -m 700 "$work/runtime"
launch=(env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime")
expect 0 "^pelmora $version\$" '' -platform offscreen --version
exit $status
