# Sourced by the shell tests: a private working folder, removed at exit, with settings of
# its own; fail() marks the test failed and lets it go on; the test ends with `exit $status`.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export XDG_CONFIG_HOME=$work/config

status=0
fail() { echo "FAIL: $*" >&2; status=1; }
