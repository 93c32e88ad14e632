#!/usr/bin/env bash
# Tries the README's commands as a newcomer would, on a fresh machine: makes a
# minimal Debian root with debootstrap (variant minbase) in a folder of its own
# under /var/tmp, clones the committed state of this checkout into it
# (/root/satin) and runs the test command there through chroot, with /proc,
# /sys and /dev mounted. Afterwards, also on failure or Ctrl+C, everything is
# unmounted and the folder removed.
#
# Usage: scripts/fresh-root.sh [--run] [--keep] RELEASE
#   RELEASE  bookworm (Debian 12) or trixie (Debian 13)
#   --run    first the run command, until satin's window shows on its virtual
#            display; a screenshot of the display is written to
#            fresh-root-RELEASE.png in the current folder, then satin is closed
#   --keep   keep the root (unmounted) and say where it is
# Needs root, debootstrap (apt-get install debootstrap) and Debian's archive;
# MIRROR=URL takes another archive than debootstrap's default. The first
# command downloads and installs every package and builds everything.
set -euo pipefail
# The whole script is one block, read before it runs: a checkout that changes
# during a run (a commit, a merge) does not change the running script.
{

usage() {
  sed -n '/^# Usage:/,/^set /p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
  exit 2
}

run=0 keep=0 release=
for arg; do
  case $arg in
    --run) run=1 ;;
    --keep) keep=1 ;;
    -*) usage ;;
    *) [[ -z "$release" ]] || usage; release=$arg ;;
  esac
done
[[ -n "$release" ]] || usage
case $release in
  bookworm | trixie) ;;
  *) echo "fresh-root.sh: RELEASE is bookworm or trixie, not '$release'" >&2; exit 2 ;;
esac
if ((EUID != 0)); then
  echo "fresh-root.sh: run it as root (debootstrap, mount and chroot need it)" >&2
  exit 1
fi
for tool in debootstrap chroot mount umount git; do
  if ! command -v "$tool" >/dev/null; then
    echo "fresh-root.sh: $tool is missing (apt-get install $tool)" >&2
    exit 1
  fi
done

src=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
commit=$(git -C "$src" rev-parse HEAD)
if [[ -n "$(git -C "$src" status --porcelain --untracked-files=no)" ]]; then
  echo "fresh-root.sh: uncommitted changes are not tried, only commit ${commit:0:12}" >&2
fi
shot=$PWD/fresh-root-$release.png

work=$(mktemp -d /var/tmp/satin-fresh-root.XXXXXX)
root=$work/root

# The mount points under the folder, one a line.
mounted() {
  awk -v w="$work" '$5 == w || index($5, w "/") == 1 { print $5 }' /proc/self/mountinfo
}

# Ends what still runs inside the root (a virtual display, satin), by id.
stop_root_processes() {
  local p pids=()
  for p in /proc/[0-9]*; do
    [[ "$p/root" -ef "$root" ]] && pids+=("${p#/proc/}")
  done
  ((${#pids[@]})) || return 0
  kill -TERM "${pids[@]}" 2>/dev/null
  for _ in $(seq 50); do
    kill -0 "${pids[@]}" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "${pids[@]}" 2>/dev/null
  sleep 0.5
}

# Unmounts everything under the folder (the deepest first) and checks that
# nothing is left mounted before anything is removed: a removal must never
# reach into a mounted /proc, /sys or /dev.
cleanup() {
  local status=$? m
  trap - EXIT INT TERM HUP
  set +e
  stop_root_processes
  for _ in 1 2 3; do
    [[ -n "$(mounted)" ]] || break
    while read -r m; do
      umount "$m" 2>/dev/null || umount --lazy "$m"
    done < <(mounted | sort -r)
  done
  if [[ -n "$(mounted)" ]]; then
    echo "fresh-root.sh: still mounted, so $work is left as it is:" >&2
    mounted >&2
    exit 1
  fi
  if ((keep)); then
    echo "The root is kept (nothing mounted): $root"
  else
    rm -rf --one-file-system "$work"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

minutes() { printf '%d min %02d s' $(($1 / 60)) $(($1 % 60)); }

echo "== A minimal Debian root ($release) in $root"
started=$SECONDS
if ! debootstrap --variant=minbase "$release" "$root" ${MIRROR:+"$MIRROR"} >"$work/debootstrap.log" 2>&1; then
  tail -20 "$work/debootstrap.log" >&2
  echo "fresh-root.sh: debootstrap failed (its log above)" >&2
  exit 1
fi
echo "   made in $(minutes $((SECONDS - started)))"

echo "== Cloning commit ${commit:0:12} into /root/satin"
git clone --quiet --no-local "$src" "$root/root/satin"
if [[ "$(git -C "$root/root/satin" rev-parse HEAD)" != "$commit" ]]; then
  git -C "$root/root/satin" checkout --quiet --detach "$commit"
fi

# The root is bound onto itself and made private first, so that nothing
# mounted in it propagates to this machine's own mounts, or back.
mount --bind "$root" "$root"
mount --make-rprivate "$root"
mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --bind /dev "$root/dev"
mount --make-private "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"

# A login shell's environment, as on a fresh machine: nothing of this one's.
in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}
# A long command in the root, waited for so that an interrupt is handled at
# once (cleanup ends what runs in the root).
in_root_waited() {
  in_root "$@" &
  wait $!
}

# The X displays of this machine are reached by name from inside the root
# too (abstract sockets): lock files in the root's /tmp for the numbers taken
# here make the root's virtual displays (xvfb-run -a, Xvfb -displayfd) take
# other numbers. They name process 1, which is always there.
reserve_displays() {
  local n
  for n in $(grep -o '@/tmp/.X11-unix/X[0-9]*' /proc/net/unix | sed 's/.*X//' | sort -u); do
    [[ -e "$root/tmp/.X$n-lock" ]] || printf '%10d\n' 1 >"$root/tmp/.X$n-lock"
  done
}

run_took=
if ((run)); then
  reserve_displays
  echo "== The run command: bash scripts/run.sh"
  started=$SECONDS
  in_root bash -c 'cd /root/satin && exec bash scripts/run.sh' &
  window=
  while kill -0 $! 2>/dev/null; do
    for lock in "$root"/tmp/.X*-lock; do
      n=${lock##*/.X} n=${n%-lock}
      [[ -s "$lock" && "$(tr -d ' \n' <"$lock")" != 1 ]] || continue
      auth=$(ls "$root"/tmp/xvfb-run.*/Xauthority 2>/dev/null | head -n 1) || continue
      [[ -n "$auth" ]] || continue
      display=(DISPLAY=":$n" XAUTHORITY="${auth#"$root"}")
      window=$(in_root "${display[@]}" xdotool search --onlyvisible --name '^Satin_demo$' 2>/dev/null |
        head -n 1) || true
      [[ -n "$window" ]] && break 2
    done
    sleep 1
  done
  if [[ -z "$window" ]]; then
    echo "fresh-root.sh: the run command ended without showing satin's window" >&2
    exit 1
  fi
  run_took=$((SECONDS - started))
  echo "   satin's window showed after $(minutes "$run_took")"
  sleep 2  # its first paint
  in_root "${display[@]}" import -window root /tmp/fresh-root.png
  cp "$root/tmp/fresh-root.png" "$shot"
  echo "   screenshot: $shot"
  stop_root_processes
  wait || true
fi

reserve_displays
echo "== The test command: bash scripts/test.sh"
started=$SECONDS
if ! in_root_waited bash -c 'cd /root/satin && bash scripts/test.sh'; then
  echo "== $release: the test command failed" >&2
  exit 1
fi
test_took=$((SECONDS - started))

echo "== $release passed"
[[ -n "$run_took" ]] && echo "   run command, until satin's window showed: $(minutes "$run_took")"
echo "   test command: $(minutes "$test_took")"
exit
}
