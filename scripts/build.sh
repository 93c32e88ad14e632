#!/usr/bin/env bash
# Configures and builds satin into the given folder (default: build).
# Usage: scripts/build.sh [BUILD_DIR] [extra cmake arguments...]
# TARGETS="a b" builds only those targets (default: everything).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
if [[ ! -f "$dir/build.ninja" ]]; then
  cmake -S . -B "$dir" -G Ninja "$@"
elif (($#)); then
  # An existing build takes the arguments given now (a cache option such as
  # SATIN_GLYPH_SET may have changed).
  cmake -S . -B "$dir" "$@" >/dev/null
fi
targets=()
for t in ${TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$dir" --parallel "$(nproc)" "${targets[@]}"
