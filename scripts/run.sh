#!/usr/bin/env bash
# Installs what is missing, builds satin and starts it. Only the programs
# are built (not the tests and benchmarks), so the window comes up sooner.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
TARGETS=programs bash scripts/build.sh build
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display found: starting satin on a virtual X display (xvfb-run)." >&2
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ./build/satin "$@"
fi
exec ./build/satin "$@"
