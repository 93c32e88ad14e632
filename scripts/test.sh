#!/usr/bin/env bash
# Installs what is missing, builds satin and runs every test: once in a normal
# build and once with AddressSanitizer and UndefinedBehaviorSanitizer
# (skip the second with SATIN_SANITIZE=0).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
# The tests type and read Japanese text, under a UTF-8 locale: C.UTF-8 when
# the shell's is not one (a fresh machine may have none set, and Qt 6.8 then
# warns on every start).
if [[ "$(locale charmap 2>/dev/null)" != UTF-8 ]]; then
  export LC_ALL=C.UTF-8
fi

# The end-to-end test runs satin on an X server: without a display, a virtual
# one (Xvfb) lives as long as this script. It does not reset when its last
# client leaves (-noreset): a reset refuses the clients that come meanwhile,
# as satin's next start.
if [[ -z "${DISPLAY:-}" ]]; then
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$number_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill "$xvfb_pid" 2>/dev/null; rm -f "$number_file"' EXIT
  for _ in $(seq 100); do
    [[ -s "$number_file" ]] && break
    sleep 0.1
  done
  if [[ ! -s "$number_file" ]]; then
    echo "Xvfb did not start." >&2
    exit 1
  fi
  export DISPLAY=":$(head -n 1 "$number_file")"
fi

# The tests run on a session bus of their own (dbus-run-session): without
# one, Qt's D-Bus thread forks at satin's start-up to launch one, and under
# the sanitizers a fork among threads at work can leave the child hanging;
# with the desktop's, the tests would talk to the desktop's services.
bash scripts/build.sh build
dbus-run-session -- ctest --test-dir build --output-on-failure --parallel "$(nproc)"

if [[ "${SATIN_SANITIZE:-1}" != 0 ]]; then
  # The sanitizer build copies the normal build's glyph set instead of
  # making it again with an instrumented generator.
  bash scripts/build.sh build-asan -DSATIN_SANITIZE=ON -DSATIN_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug \
    -DSATIN_GLYPH_SET="$PWD/build/satin-gothic.ssf"
  LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" UBSAN_OPTIONS=print_stacktrace=1 \
    dbus-run-session -- ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)"
fi

# The fuzz targets, briefly (scripts/fuzz.sh runs long campaigns).
if [[ "${SATIN_FUZZ:-1}" != 0 ]] && command -v clang++ >/dev/null; then
  bash scripts/fuzz.sh "${SATIN_FUZZ_SECONDS:-20}"
fi
