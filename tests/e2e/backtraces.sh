# Sourced by the scripts that start satin: print_backtraces PID prints a
# backtrace of every thread of the process and of each process it started
# (a child forked at start-up that never reached its exec), with gdb when it
# is installed.
print_backtraces() {
  local p
  if ! command -v gdb >/dev/null; then
    echo "  (gdb is not installed: no backtraces)"
    return
  fi
  for p in "$1" $(pgrep -P "$1"); do
    echo "  --- process $p: $(tr '\0' ' ' </proc/"$p"/cmdline 2>/dev/null)"
    timeout 60 gdb -batch -nx -p "$p" -ex 'set pagination off' -ex 'thread apply all bt' </dev/null 2>&1 |
      grep -E '^(Thread|#)' | sed 's/^/  /'
  done
}
