#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzz target for SECONDS seconds of a
# core's time on a copy of its seed corpus in build/fuzz, all of them at once
# on every core. Exits non-zero on any finding (a
# crash, a leak, a timeout, a sanitizer report, a broken invariant); the
# input that caused it is left in build/fuzz/artifacts/<target>/.
#
#   bash fuzz/run.sh SECONDS
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:?usage: fuzz/run.sh SECONDS}
build=build/fuzz

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

# The targets write their input files into a scratch directory under TMPDIR
# on every run; a memory file system makes that several times faster.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi

# One target: its corpus, its run, and what it found (on standard output,
# once it has ended). Returns non-zero on a finding.
fuzz_one() {
  local target=$1
  local corpus=$build/corpus/$target
  local artifacts=$build/artifacts/$target
  # The committed seeds stay untouched; the fuzzer grows its own copy.
  mkdir -p "$corpus" "$artifacts"
  cp -n fuzz/corpus/$target/* "$corpus"/ 2>/dev/null || true
  # A target with a dictionary of its own (fuzz/<target>.dict) uses that one.
  local dict=fuzz/keywords.dict
  if [ -f "fuzz/$target.dict" ]; then
    dict=fuzz/$target.dict
  fi
  local log=$build/fuzz_$target.log
  if ! "$build/fuzz/fuzz_$target" "$corpus" \
      -dict="$dict" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
      -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$artifacts/" >"$log" 2>&1; then
    echo "fuzz_$target: finding, see $log and $artifacts/"
    tail -n 40 "$log"
    return 1
  fi
  echo "fuzz_$target: $(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" || echo done)"
}

# Every target at once, each for as long as it would have a core of its own
# for SECONDS seconds (SECONDS times the targets over the cores), so that the
# cores are all used to the end; their reports as each ends.
targets=(convert tokreader txt2trk scene gltf)
cores=$(nproc 2>/dev/null || echo 1)
if [ "$cores" -gt "${#targets[@]}" ]; then
  cores=${#targets[@]}
fi
seconds=$(( (seconds * ${#targets[@]} + cores - 1) / cores ))
status=0
for target in "${targets[@]}"; do
  echo "== fuzz_$target for ${seconds}s beside the others (log: $build/fuzz_$target.log)"
  fuzz_one "$target" &
done
for target in "${targets[@]}"; do
  wait -n || status=1
done
exit $status
