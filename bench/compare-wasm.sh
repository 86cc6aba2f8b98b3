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

# Native: the median of 15 repetitions, microseconds.
native_json=$("$bench" --benchmark_filter='^programs/full_grid' --benchmark_repetitions=15 \
  --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null)
native_median() {
  printf '%s\n' "$native_json" | awk -v want="programs/full_grid/with_glb:$1/real_time_median" '
    /"name":/ { name = $0; sub(/.*"name": "/, "", name); sub(/".*/, "", name) }
    /"real_time":/ && name == want { v = $2; sub(/,/, "", v); print v }'
}
native_convert=$(native_median 0)
native_both=$(native_median 1)

wasm_out=$(node bench/wasm_bench.mjs "$module" . 300)
value() { printf '%s\n' "$wasm_out" | awk -v key="$1" '$1 == key { print $2 }'; }

printf '%-36s %12s %12s %8s\n' "full-grid sample, median" "native" "WebAssembly" "ratio"
row() { awk -v what="$1" -v n="$2" -v w="$3" 'BEGIN { printf "%-36s %10.0f us %10.0f us %8.2f\n", what, n, w, w / n }'; }
row "convert" "$native_convert" "$(value convert)"
row "convert + sceneToGlb" "$native_both" "$(value convert_and_glb)"
printf 'module load (import and instantiate): %s ms\n' "$(value load)"
printf 'module size: %s bytes (%s bytes of WebAssembly inside), %s bytes gzipped\n' \
  "$(value module_bytes)" "$(value wasm_bytes)" "$(gzip -9 -c "$module" | wc -c)"
