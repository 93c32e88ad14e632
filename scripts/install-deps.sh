#!/usr/bin/env bash
# Installs what satin needs to build, run and test on Debian 12 (bookworm),
# Debian 13 (trixie) and later releases with the same package names.
# Quick when everything is already there: apt-get runs only for missing packages.
set -euo pipefail

# Unversioned names only: each release's defaults bring its own versions
# (clang with the runtime of the same version: its sanitizers and libFuzzer).
# Where releases name a package differently, write the names as
# "newer|older": the first one apt offers is installed.
packages=(
  build-essential cmake ninja-build pkg-config
  libfreetype-dev libfontconfig-dev libpng-dev libharfbuzz-dev libfribidi-dev
  qt6-base-dev libgl-dev libxcb1-dev qt6-translations-l10n qt6-l10n-tools qt6-tools-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libleptonica-dev
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-dejavu-core fonts-freefont-otf
  xvfb xauth imagemagick xdotool xclip
  "dbus-daemon|dbus" gdb
  clang libclang-rt-dev
  help2man desktop-file-utils appstream dpkg-dev file
)

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

# Whether apt has a version of the package to install.
offered() {
  local candidate
  candidate=$(apt-cache policy "$1" 2>/dev/null | sed -n 's/^ *Candidate: *//p')
  [[ -n "$candidate" && "$candidate" != "(none)" ]]
}

missing=()
for entry in "${packages[@]}"; do
  IFS='|' read -r -a names <<<"$entry"
  have=0
  for p in "${names[@]}"; do
    if installed "$p"; then have=1; break; fi
  done
  ((have)) || missing+=("$entry")
done
((${#missing[@]})) || exit 0

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq

chosen=() unavailable=()
for entry in "${missing[@]}"; do
  IFS='|' read -r -a names <<<"$entry"
  pick=
  for p in "${names[@]}"; do
    if offered "$p"; then pick=$p; break; fi
  done
  if [[ -n "$pick" ]]; then chosen+=("$pick"); else unavailable+=("${entry//|/ or }"); fi
done

if ((${#unavailable[@]})); then
  release=$(. /etc/os-release 2>/dev/null && echo "${PRETTY_NAME:-this system}") || release="this system"
  echo "These packages are not offered by apt on $release:" >&2
  printf '  %s\n' "${unavailable[@]}" >&2
  echo "satin is built on Debian 12 (bookworm) and 13 (trixie). Check /etc/apt/sources.list" >&2
  echo "(the 'main' component), or find this release's names with 'apt-cache search'" >&2
  echo "and add them to scripts/install-deps.sh as \"newer|older\"." >&2
  exit 1
fi

echo "installing: ${chosen[*]}"
apt-get install -y -qq --no-install-recommends "${chosen[@]}"
