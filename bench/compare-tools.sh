#!/usr/bin/env bash
# Times a whole scene2gltf run on the full-grid scene against a whole
# trk2scene run that converts the full-grid track, in one measurement, and
# prints both medians, their ratio and the size of the .glb.
#
#   bench/compare-gltf.sh [build-dir]      (default: build/default)
#
# The build directory must hold src/trk2scene and src/gltf/scene2gltf. The
# runs happen in a scratch directory that holds a copy of src/zuxlist and
# src/mdls4zu (the layout trk2scene expects) and the full-grid scene made
# there by trk2scene. Every run writes a new file: the previous one is
# removed first, untimed.
#
# Environment: RUNS (timed runs per command, default 600), ROUNDS (hyperfine
# rounds the runs are split into, default 30), WARMUP (warm-up runs per
# command and round, default 3), NO_HYPERFINE=1 (time with $EPOCHREALTIME
# even when hyperfine is installed), TMPDIR (where the scratch directory is
# made).
#
# Exit status 0 when the ratio scene2gltf / trk2scene is at most 2, 1 when
# it is larger, 2 on a setup error.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build/default}" && pwd)
converter=$build/src/trk2scene
exporter=$build/src/gltf/scene2gltf
runs=${RUNS:-600}
rounds=${ROUNDS:-30}
warmup=${WARMUP:-3}
track=$root/samples/full-grid.trk

for bin in "$converter" "$exporter"; do
    if [[ ! -x $bin ]]; then
        echo "no binary at $bin (build trk2scene and scene2gltf first)" >&2
        exit 2
    fi
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/t2s-compare-gltf-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/src"
cp "$root/src/zuxlist" "$root/src/mdls4zu" "$scratch/src/"
cd "$scratch"

# Every command must succeed before its time means anything.
if ! "$converter" "$track" full-grid.scene >/dev/null; then
    echo "trk2scene failed on $track" >&2
    exit 2
fi
if ! "$exporter" full-grid.scene check.glb >/dev/null; then
    echo "scene2gltf failed on the full-grid scene" >&2
    exit 2
fi
glb_size=$(stat -c %s check.glb)
rm -f check.glb
sync

# median_of and times_of
source "$root/bench/timing.sh"

conv_cmd="$converter $track out.scene"
export_cmd="$exporter full-grid.scene out.glb"

if [[ -z ${NO_HYPERFINE:-} ]] && command -v hyperfine >/dev/null; then
    # Short rounds in which the two commands take turns, so that a phase of
    # load on the machine falls on both alike; medians over all runs.
    echo "timer: $(hyperfine --version), $rounds rounds of $((runs / rounds)) runs per command (no shell), $warmup warm-up runs per round"
    for ((r = 1; r <= rounds; r++)); do
        hyperfine -N --style none --warmup "$warmup" --runs $((runs / rounds)) \
            --prepare "rm -f out.scene out.glb" \
            --export-json "$scratch/times-$r.json" "$conv_cmd" "$export_cmd" >/dev/null 2>&1
    done
    conv=$(times_of 1 | median_of)
    export=$(times_of 2 | median_of)
else
    echo "timer: bash \$EPOCHREALTIME, $runs runs per command taking turns, $warmup warm-up runs"
    for ((i = 0; i < warmup + runs; i++)); do
        rm -f out.scene out.glb
        t0=$EPOCHREALTIME
        "$converter" "$track" out.scene >/dev/null
        t1=$EPOCHREALTIME
        "$exporter" full-grid.scene out.glb >/dev/null
        t2=$EPOCHREALTIME
        if ((i >= warmup)); then
            echo "$t0 $t1 $t2"
        fi
    done >"$scratch/times.txt"
    conv=$(awk '{ printf "%.9f\n", $2 - $1 }' "$scratch/times.txt" | median_of)
    export=$(awk '{ printf "%.9f\n", $3 - $2 }' "$scratch/times.txt" | median_of)
fi

ratio=$(awk -v a="$export" -v b="$conv" 'BEGIN { printf "%.3f", a / b }')
awk -v a="$export" -v b="$conv" -v r="$ratio" -v s="$glb_size" 'BEGIN {
    printf "median scene2gltf (full-grid scene): %.3f ms\n", a * 1000
    printf "median trk2scene (full-grid track):  %.3f ms\n", b * 1000
    printf "ratio:                               %s (target: at most 2)\n", r
    printf "full-grid .glb:                      %d bytes\n", s }'

if awk -v r="$ratio" 'BEGIN { exit !(r <= 2) }'; then
    echo "time target met"
    exit 0
fi
echo "time target MISSED"
exit 1
