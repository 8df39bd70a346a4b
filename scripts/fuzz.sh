#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs them side by side.
#
#   bash scripts/fuzz.sh                  every target for 10 minutes
#   bash scripts/fuzz.sh --time 120 load  one target for two minutes
#   bash scripts/fuzz.sh --smoke 20       every target for 20 s on its seed corpus (CI)
#
# New inputs go to build-fuzz/corpus/<target> (the committed seeds in fuzz/corpus/<target>
# are only read); a crash, hang, leak or undefined-behaviour report leaves its input in
# build-fuzz/artifacts/<target>/ and makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=600
smoke=0
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --smoke) smoke=1; seconds="${2:-20}"; shift 2 ;;
    --time) seconds="$2"; shift 2 ;;
    -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
    *) targets+=("$1"); shift ;;
  esac
done
[ ${#targets[@]} -eq 0 ] && targets=(parse_line load page save_reload navigate read_in_parts)

cmake -S fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)" >/dev/null

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

# A long run goes on past a report (in a forked worker) to find as many as it can; the
# smoke run stops at the first.
keep_going=()
[ "$smoke" -eq 0 ] && keep_going=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)

pids=()
for t in "${targets[@]}"; do
  work="build-fuzz/corpus/$t"
  artifacts="build-fuzz/artifacts/$t/"
  mkdir -p "$work" "$artifacts"
  rm -f "$artifacts"crash-* "$artifacts"timeout-* "$artifacts"oom-* "$artifacts"leak-*
  # A hang is a run over 10 s; memory is capped well below what the machine has.
  build-fuzz/fuzz_"$t" "$work" "fuzz/corpus/$t" \
    -dict=fuzz/dictionary.txt -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=8192 -print_final_stats=1 -artifact_prefix="$artifacts" ${keep_going[@]+"${keep_going[@]}"} \
    >"build-fuzz/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for k in "${!targets[@]}"; do
  t="${targets[$k]}"
  status=0
  wait "${pids[$k]}" || status=$?
  reports=$(ls "build-fuzz/artifacts/$t/" 2>/dev/null | wc -l)
  if [ "$status" -eq 0 ] && [ "$reports" -eq 0 ]; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "build-fuzz/$t.log" | grep -o '[0-9]*$' || true)
    [ -z "$runs" ] && runs=$(grep -o '^#[0-9]*' "build-fuzz/$t.log" | tail -n 1 | tr -d '#' || true)
    echo "fuzz $t: ok, ${runs:-?} runs in ${seconds} s"
  else
    failed=1
    echo "fuzz $t: FAILED, $reports report(s) (build-fuzz/$t.log, inputs in build-fuzz/artifacts/$t/)"
    tail -n 40 "build-fuzz/$t.log"
  fi
done
[ "$smoke" -eq 1 ] && [ "$failed" -eq 0 ] && echo "fuzz smoke run passed"
exit "$failed"
