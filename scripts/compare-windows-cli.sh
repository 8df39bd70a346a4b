#!/usr/bin/env bash
# Runs every quelmar-cli command on the demo set and the small example with the Linux and
# the Windows build (under Wine) and compares, byte for byte, what each prints, its exit
# status and the files its saves write.
#   bash scripts/compare-windows-cli.sh LINUX_CLI WINDOWS_CLI WORK_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
linux_cli=$(realpath "$1")
windows_cli=$(realpath "$2")
work=$3
rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")

# cli SIDE SET LABEL ARGS...: one run, its outputs kept as SIDE/out/SET/LABEL.{out,err,status}
cli() {
  local side=$1 set=$2 label=$3
  shift 3
  local dir=$work/$side/$set out=$work/$side/out/$set
  mkdir -p "$out"
  local status=0
  if [ "$side" = linux ]; then
    "$linux_cli" --program-dir "$dir/program" --data-path "$dir/data" "$@" \
      >"$out/$label.out" 2>"$out/$label.err" </dev/null || status=$?
  else
    wine "$windows_cli" --program-dir "$dir/program" --data-path "$dir/data" "$@" \
      >"$out/$label.out" 2>"$out/$label.err" </dev/null || status=$?
    # On a busy machine Wine has once ended a program before it ran, with status 1 and no
    # output. Such a run, where the Linux build said something, is made once more; a
    # program that fails silently fails again.
    local linux_out=$work/linux/out/$set/$label
    if [ "$status" -ne 0 ] && [ ! -s "$out/$label.out" ] && [ ! -s "$out/$label.err" ] &&
       { [ -s "$linux_out.out" ] || [ -s "$linux_out.err" ]; }; then
      echo "compare: $set $label gave status $status and no output under Wine; run once more" >&2
      status=0
      wine "$windows_cli" --program-dir "$dir/program" --data-path "$dir/data" "$@" \
        >"$out/$label.out" 2>"$out/$label.err" </dev/null || status=$?
    fi
  fi
  echo "$status" >"$out/$label.status"
}

both() {
  cli linux "$@"
  cli windows "$@"
}


compare_set() {
  local set=$1 source=$2
  for side in linux windows; do
    mkdir -p "$work/$side/$set"
    cp -r "$source/program" "$source/data" "$work/$side/$set/"
    rm -f "$work/$side/$set/program/"{temp.html,log.txt,options.txt,datapath.txt}
  done
  both "$set" check check
  while read -r name; do
    name=${name%$'\r'}
    [ -z "$name" ] && continue
    [ "$name" = "end_of_file;" ] && break
    both "$set" "check-$name" check "$name"
  done <"$source/program/files.cfg"
  both "$set" start-page start-page
  both "$set" links links
  both "$set" check-all check-all
  for form in text gcc json github; do
    both "$set" "check-all-$form" check-all --format "$form"
  done
  both "$set" check--all check --all
  both "$set" links--all links --all
  for text in a dragon 1 ";"; do
    both "$set" "find-$text" find "$text"
  done
  local f=1
  while cli linux "$set" "list-$f" list "$f" && [ "$(cat "$work/linux/out/$set/list-$f.status")" = 0 ]; do
    cli windows "$set" "list-$f" list "$f"
    local count
    count=$(wc -l <"$work/linux/out/$set/list-$f.out")
    for ((e = 1; e <= count; e++)); do
      both "$set" "page-$f-$e" page "$f" "$e"
      both "$set" "refs-$f-$e" refs "$f" "$e"
    done
    f=$((f + 1))
  done
  cli windows "$set" "list-$f" list "$f"  # the first position past the end, on both sides
  both "$set" page-outside page 1 100000
  for ((g = 1; g < f; g++)); do
    both "$set" "save-$g" save "$g"
  done
  both "$set" check-after-saves check
  # What the saves wrote: every data file and its .bak copy.
  cp -r "$work/linux/$set/data" "$work/linux/out/$set/data"
  cp -r "$work/windows/$set/data" "$work/windows/out/$set/data"
}

compare_set demo demo
compare_set small examples/small

if diff -r "$work/linux/out" "$work/windows/out" >"$work/differences.txt"; then
  echo "Windows CLI: $(find "$work/linux/out" -name '*.status' | wc -l) runs and every saved file byte-identical to the Linux build"
else
  echo "Windows CLI differs from the Linux build:" >&2
  head -50 "$work/differences.txt" >&2
  exit 1
fi
