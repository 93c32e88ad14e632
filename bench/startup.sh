#!/usr/bin/env bash
# Start-up benchmark: satin and a minimal Qt dialog started in turn, timed to
# their first painted window; medians and their ratio. Runs on a virtual X
# server of its own unless DISPLAY is set.
# Usage: bench/startup.sh [BUILD_DIR] [satin_bench_startup arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
bench="$dir/bench/satin_bench_startup"
if [[ ! -x "$bench" ]]; then
  echo "$bench is missing: build the benchmarks first (cmake --build $dir)" >&2
  exit 1
fi
if [[ -n "${DISPLAY:-}" ]]; then
  exec "$bench" "$@"
fi
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$bench" "$@"
