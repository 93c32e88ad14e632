#!/usr/bin/env bash
# Starts satin again and again on an X display, on a loaded machine, and
# checks that its window shows every time: once without a session bus (Qt's
# D-Bus thread then forks to autolaunch one) and once under a bus of its own.
# A start whose window does not come within the time allowed is reported
# with a backtrace of every thread of satin and of its child processes
# (gdb, when installed), then ended. Meant for the sanitizer build, whose
# start-up is where a fork meeting a lock held by another thread hangs.
#
# Usage: scripts/start-loop.sh [--runs N] [--bus none|own|both] [--load K]
#                              [--timeout SECONDS] [SATIN]
#   --runs N       starts for each kind of bus (default 200)
#   --bus          without a session bus, under one of its own, or both
#                  (default both)
#   --load K       busy loops kept running beside satin (default: the
#                  number of cores); 0 for none
#   --timeout S    seconds a start may take to show its window (default 30)
#   SATIN          the program (default build-asan/satin)
# Needs xdotool, and dbus-run-session for a bus of its own. Without DISPLAY
# a virtual X server (Xvfb) is started for the run. Exits with 1 when a
# start hung or ended without a window.
set -uo pipefail
cd "$(dirname "$0")/.."
source tests/e2e/backtraces.sh

runs=200 bus=both load=$(nproc) timeout=30 satin=build-asan/satin inner=
while (($#)); do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --bus) bus=$2; shift 2 ;;
    --load) load=$2; shift 2 ;;
    --timeout) timeout=$2; shift 2 ;;
    --inner) inner=$2; shift 2 ;;  # one kind of bus, in a run set up by the outer call
    -h | --help) sed -n '2,/^set /p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) echo "unknown option $1 (try --help)" >&2; exit 2 ;;
    *) satin=$1; shift ;;
  esac
done
[[ -x $satin ]] || { echo "$satin is not a program: build it first" >&2; exit 2; }
command -v xdotool >/dev/null || { echo "xdotool is missing" >&2; exit 2; }
case $bus in none | own | both) ;; *) echo "--bus takes none, own or both" >&2; exit 2 ;; esac

# The starts of one kind of bus, in the environment the outer call made.
start_all() {
  local kind=$1 hung=0 ended=0 shown=0 work pid wid started took slowest=0
  work=$(mktemp -d /tmp/satin-start-loop.XXXXXX)
  mkdir -p "$work/config"
  for ((i = 1; i <= runs; ++i)); do
    started=$(date +%s%N)
    XDG_CONFIG_HOME=$work/config "$satin" >"$work/satin.log" 2>&1 &
    pid=$!
    wid=
    while :; do
      wid=$(xdotool search --onlyvisible --pid "$pid" --name '^Satin_demo$' 2>/dev/null | head -n 1)
      [[ -n $wid ]] && break
      kill -0 "$pid" 2>/dev/null || break
      (($(date +%s%N) - started > timeout * 1000000000)) && break
      sleep 0.05
    done
    took=$((($(date +%s%N) - started) / 1000000))
    if [[ -n $wid ]]; then
      ((++shown))
      ((took > slowest)) && slowest=$took
    elif kill -0 "$pid" 2>/dev/null; then
      ((++hung))
      echo "start $i ($kind): no window after ${timeout} s; satin (pid $pid) is still running"
      print_backtraces "$pid"
    else
      ((++ended))
      echo "start $i ($kind): satin ended without a window:"
      sed 's/^/  /' "$work/satin.log"
    fi
    # Ended at once: only the start is under test. Its children first (a
    # child forked at start-up that never reached its exec).
    pkill -KILL -P "$pid" 2>/dev/null
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    ((i % 50 == 0)) && echo "  $kind: $i starts, $shown windows, $hung hung, $ended ended"
  done
  rm -rf "$work"
  echo "$kind: $runs starts, $shown windows (slowest ${slowest} ms), $hung hung, $ended ended without a window"
  ((hung == 0 && ended == 0))
}

if [[ -n $inner ]]; then
  start_all "$inner"
  exit
fi

# What the end-to-end test gives satin: the X11 platform, a fresh settings
# folder, no desktop portal, the sanitizers' options of the test run.
export QT_QPA_PLATFORM=xcb QT_NO_XDG_DESKTOP_PORTAL=1 LANG=C.UTF-8
unset LANGUAGE LC_ALL LC_MESSAGES
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" UBSAN_OPTIONS=print_stacktrace=1

pids=()
cleanup() {
  ((${#pids[@]})) && kill "${pids[@]}" 2>/dev/null
  [[ -n ${number_file:-} ]] && rm -f "$number_file"
}
trap cleanup EXIT
# An X server resets when its last client leaves, and refuses the clients
# that come meanwhile: the server started here does not (-noreset), and one
# of DISPLAY keeps a client of this script's.
if [[ -z ${DISPLAY:-} ]]; then
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$number_file" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    [[ -s $number_file ]] && break
    sleep 0.1
  done
  [[ -s $number_file ]] || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(head -n 1 "$number_file")"
else
  xdotool search --sync --name '^no window is called this$' >/dev/null 2>&1 &
  pids+=($!)
fi
for ((k = 0; k < load; ++k)); do
  bash -c 'while :; do :; done' &
  pids+=($!)
done
echo "satin $satin on $DISPLAY, $runs starts for each bus, $load busy loops beside it"

status=0
if [[ $bus == none || $bus == both ]]; then
  env -u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR bash "$0" --inner "without a session bus" --runs "$runs" --timeout "$timeout" "$satin" || status=1
fi
if [[ $bus == own || $bus == both ]]; then
  command -v dbus-run-session >/dev/null || { echo "dbus-run-session is missing" >&2; exit 2; }
  dbus-run-session -- bash "$0" --inner "under a bus of its own" --runs "$runs" --timeout "$timeout" "$satin" || status=1
fi
exit "$status"
