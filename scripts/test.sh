#!/usr/bin/env bash
# Installs what is missing, builds satin and runs every test: once in a normal
# build and once with AddressSanitizer and UndefinedBehaviorSanitizer
# (skip the second with SATIN_SANITIZE=0).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen

bash scripts/build.sh build
ctest --test-dir build --output-on-failure --parallel "$(nproc)"

if [[ "${SATIN_SANITIZE:-1}" != 0 ]]; then
  # The sanitizer build copies the normal build's glyph set instead of
  # making it again with an instrumented generator.
  bash scripts/build.sh build-asan -DSATIN_SANITIZE=ON -DSATIN_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug \
    -DSATIN_GLYPH_SET="$PWD/build/satin-gothic.ssf"
  LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)"
fi
