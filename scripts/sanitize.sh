#!/usr/bin/env bash
# Builds Pelmora and its tests with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/ and runs the whole suite there. Any fault the sanitizers see fails the
# test it happens in. Much slower than a normal build and run; not part of CI.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh

# GLib's slices as plain malloc, as GLib advises for memory checkers, so that what they
# hold is seen. GLib still keeps a small table per thread for them, and a thread-exit
# destructor that frees a slice after GLib's own has run makes a new one that nothing
# frees: a 2 KB block now and then as a library's thread ends, a leak inside GLib that
# the check at exit may still report (its stack ends at g_malloc0).
export G_SLICE=always-malloc

# Leaks are looked for too; only the libraries' own start-up allocations are let through.
# libxkbcommon-x11 (under Qt's xcb platform, in the test on a virtual display) copies an X
# reply with strndup past its end; the check on strndup is left to the libraries' own runs.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:intercept_strndup=0
export LSAN_OPTIONS=suppressions=$root/scripts/sanitize.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

flags="-O1 -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
if [ ! -f build-sanitize/build.ninja ]; then
  cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPELMORA_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
fi
cmake --build build-sanitize -j "$(nproc)"
cd build-sanitize
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" --timeout 1200 "$@"
