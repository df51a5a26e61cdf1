#!/usr/bin/env bash
# A fuzz campaign, far longer than the short runs of ./test: every libFuzzer target in tests/fuzz
# runs for at least a million executions (or the number given), a few at a time, and the figures
# each reached are printed at the end (executions, seconds, coverage, corpus). A crash stops that
# target and the script fails, leaving the reproducer in build-fuzz/campaign/.
#
#   tools/fuzz_campaign.sh [executions per target] [targets at a time] [target names...]
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-1000000}"
parallel="${2:-4}"
shift $(( $# < 2 ? $# : 2 ))
only="$*"
command -v clang++ >/dev/null || { echo "clang++ is needed for libFuzzer"; exit 1; }

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSK_FUZZ=ON -DSK_BENCH=OFF >/dev/null
targets=$(for f in tests/fuzz/*.cc; do
  n="$(basename "$f" .cc)"
  if [ -z "$only" ] || [[ " $only " == *" $n "* ]]; then echo "fuzz_$n"; fi
done)
# shellcheck disable=SC2086
cmake --build build-fuzz --target $targets -- -j"$parallel"

out=build-fuzz/campaign
mkdir -p "$out"
run_one() {
  local t="$1" name="${1#fuzz_}"
  local dirs=("$out/corpus-$name")
  mkdir -p "${dirs[0]}"
  [ -d "tests/fuzz/corpus/$name" ] && dirs+=("tests/fuzz/corpus/$name")
  local extra=()
  # Templates of a few kilobytes are reached only with length control off.
  [ "$name" = content_template ] && extra+=(-len_control=0)
  ASAN_OPTIONS="detect_leaks=0" "build-fuzz/$t" -runs="$runs" -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$out/$name-" "${extra[@]}" "${dirs[@]}" >"$out/$name.log" 2>&1
}
# A target that fails leaves no "Done" line: the summary below reports it.
for t in $targets; do
  run_one "$t" &
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
done
wait
status=0

printf '%-18s %12s %9s %8s %8s %8s %10s\n' target executions seconds cov ft corpus max_len
for t in $targets; do
  name="${t#fuzz_}" log="$out/${t#fuzz_}.log"
  done_line=$(grep -E '^Done [0-9]+ runs in [0-9]+ second' "$log" | tail -1 || true)
  last=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
  if [ -z "$done_line" ]; then
    echo "$name: did not finish; see $log"; status=1; continue
  fi
  execs=$(sed -E 's/^Done ([0-9]+) runs in ([0-9]+) second.*/\1/' <<<"$done_line")
  secs=$(sed -E 's/^Done ([0-9]+) runs in ([0-9]+) second.*/\2/' <<<"$done_line")
  cov=$(grep -oE 'cov: [0-9]+' <<<"$last" | awk '{print $2}')
  ft=$(grep -oE 'ft: [0-9]+' <<<"$last" | awk '{print $2}')
  corp=$(grep -oE 'corp: [0-9]+/[0-9]+[a-zA-Z]*' <<<"$last" | awk '{print $2}')
  longest=$(find "$out/corpus-$name" -type f -printf '%s\n' 2>/dev/null | sort -n | tail -1)
  printf '%-18s %12s %9s %8s %8s %8s %10s\n' "$name" "$execs" "$secs" "${cov:-?}" "${ft:-?}" "${corp:-?}" "${longest:-0}"
  [ "$execs" -ge "$runs" ] || status=1
done
exit "$status"
