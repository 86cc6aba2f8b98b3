#!/usr/bin/env bash
# The WebAssembly module against the native code, in one run: the full-grid
# sample through the module's convert and sceneToGlb in Node.js (module loaded
# once, many calls) against the same work done natively in-process (the
# programs' own runs of trk2scene and scene2gltf, benchmark
# programs/full_grid of trk2scene_bench), with the module's load time and size.
#
#   bench/compare-wasm.sh [NATIVE_BUILD [WASM_BUILD]]
#
# Defaults: build/default (with trk2scene_bench, Google Benchmark) and
# build/wasm (cmake --workflow --preset wasm). Medians; the ratio is WebAssembly
# time over native time.
set -euo pipefail
cd "$(dirname "$0")/.."
native=${1:-build/default}
wasm=${2:-build/wasm}
bench=$native/bench/trk2scene_bench
module=$wasm/trk2scene-module.mjs
for need in "$bench" "$module"; do
  if [[ ! -e $need ]]; then
    echo "$need is missing: build it first (cmake --build --preset default --target trk2scene_bench; cmake --workflow --preset wasm)" >&2
    exit 1
  fi
done

# The machine's load comes and goes: the two sides take turns in 9 short
# rounds (native: 3 repetitions of the benchmark; WebAssembly: a fresh
# Node.js process, 100 calls after 1000 to warm up), each round gives its
# medians and its ratios, and the medians over the rounds are printed.
rounds=9
native_median() { # $1: the benchmark's JSON, $2: with_glb 0 or 1; microseconds
  printf '%s\n' "$1" | awk -v want="programs/full_grid/with_glb:$2/real_time_median" '
    /"name":/ { name = $0; sub(/.*"name": "/, "", name); sub(/".*/, "", name) }
    /"real_time":/ && name == want { v = $2; sub(/,/, "", v); printf "%.3f\n", v }'
}
value() { printf '%s\n' "$1" | awk -v key="$2" '$1 == key { print $2 }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
table=$(mktemp)
trap 'rm -f "$table"' EXIT
for ((r = 1; r <= rounds; r++)); do
  json=$("$bench" --benchmark_filter='^programs/full_grid' --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null)
  out=$(node bench/wasm_bench.mjs "$module" . 100)
  n1=$(native_median "$json" 0)
  n2=$(native_median "$json" 1)
  w1=$(value "$out" convert)
  w2=$(value "$out" convert_and_glb)
  echo "$n1 $w1 $n2 $w2 $(value "$out" load)" >>"$table"
done
column() { awk -v c="$1" '{ print $c }' "$table" | median; }
ratio() { awk -v n="$1" -v w="$2" '{ print $w / $n }' "$table" | median; }
wasm_out=$(node bench/wasm_bench.mjs "$module" . 0)

printf '%-28s %12s %14s %16s\n' "full-grid sample, medians" "native" "WebAssembly" "ratio (median)"
row() { printf '%-28s %9.0f us %11.0f us %16.2f\n' "$1" "$2" "$3" "$4"; }
row "convert" "$(column 1)" "$(column 2)" "$(ratio 1 2)"
row "convert + sceneToGlb" "$(column 3)" "$(column 4)" "$(ratio 3 4)"
printf 'module load (import and instantiate, a fresh process): %s ms (median of %d)\n' \
  "$(column 5)" "$rounds"
printf 'module size: %s bytes (%s bytes of WebAssembly inside), %s bytes gzipped\n' \
  "$(value "$wasm_out" module_bytes)" "$(value "$wasm_out" wasm_bytes)" \
  "$(gzip -9 -c "$module" | wc -c)"
