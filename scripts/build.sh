#!/usr/bin/env bash
# build.sh [TARGET]...: installs what is missing, configures ./build when needed and builds
# the targets named, or everything. Optimised without debug information unless
# PELMORA_BUILD_TYPE names another CMake build type (say RelWithDebInfo). The run and test
# commands share this one configuration, so going from one to the other only builds what
# the second needs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
type=${PELMORA_BUILD_TYPE:-Release}
if [ ! -f build/build.ninja ] || ! grep -qx "CMAKE_BUILD_TYPE:STRING=$type" build/CMakeCache.txt; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$type"
fi
targets=()
[ $# -eq 0 ] || targets=(--target "$@")
cmake --build build -j "$(nproc)" "${targets[@]}"
