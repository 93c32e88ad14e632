#!/usr/bin/env bash
# Builds satin's libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time.
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]
#   SECONDS_PER_TARGET  default 20 (the test command's short run); a long
#                       campaign is e.g. scripts/fuzz.sh 1800
# Inputs found interesting are kept in build-fuzz/corpus/TARGET (seeded from
# tests/fuzz/corpus/; the two font targets from corpus/font_file/), crashes
# and hangs in build-fuzz/findings/TARGET.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(glyph_set_fuzzer option_file_fuzzer caption_fuzzer render_args_fuzzer font_file_fuzzer
    font_draw_fuzzer)
fi

if [[ ! -f build-fuzz/build.ninja ]]; then
  # libFuzzer and the sanitizers come with clang's runtime, a package of its
  # own: say so plainly instead of failing at the first link.
  probe=$(mktemp -d)
  trap 'rm -rf "$probe"' EXIT
  echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
    >"$probe/probe.cpp"
  if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" \
      >"$probe/log.txt" 2>&1; then
    cat "$probe/log.txt" >&2
    echo "clang++ cannot link a libFuzzer program: clang's runtime (package libclang-rt-dev," >&2
    echo "for the default clang) is missing. bash scripts/install-deps.sh installs it." >&2
    exit 1
  fi
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DSATIN_FUZZ=ON -DSATIN_BUILD_GUI=OFF \
    -DSATIN_BUILD_TESTS=OFF -DSATIN_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build-fuzz --parallel "$(nproc)" --target "${targets[@]}"

export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
# The targets draw with the tests' own fonts (tests/test_fonts.cmake), not
# with whatever this machine has installed.
export FONTCONFIG_FILE=$PWD/build-fuzz/test-fonts/fonts.conf
export UBSAN_OPTIONS=print_stacktrace=1
status=0
for t in "${targets[@]}"; do
  name=${t%_fuzzer}
  corpus=build-fuzz/corpus/$name findings=build-fuzz/findings/$name
  # Font files are checked by one target and drawn by the other: both start
  # from the same seeds.
  seeds=$name
  [[ $name == font_draw ]] && seeds=font_file
  mkdir -p "$corpus" "$findings"
  cp -n tests/fuzz/corpus/"$seeds"/* "$corpus"/ 2>/dev/null || true
  dict=()
  [[ -f tests/fuzz/$seeds.dict ]] && dict=(-dict="tests/fuzz/$seeds.dict")
  echo "== $t: $seconds s"
  # -timeout: one input taking over 10 s is a finding (a hang).
  if ! ./build-fuzz/tests/fuzz/"$t" "$corpus" "${dict[@]}" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -artifact_prefix="$findings/" -print_final_stats=1 2>"$findings/log.txt"; then
    echo "$t found a fault; see $findings/ and $findings/log.txt" >&2
    tail -40 "$findings/log.txt" >&2
    status=1
  fi
  grep -E "stat::number_of_executed_units|stat::average_exec_per_sec|stat::peak_rss_mb" "$findings/log.txt" || true
done
exit $status
