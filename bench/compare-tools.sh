#!/usr/bin/env bash
# Times whole runs of scene2gltf and scene2svg on the full-grid scene against
# a whole trk2scene run that converts the full-grid track, in one
# measurement, and prints the three medians, both ratios and the sizes of the
# .glb and the .svg.
#
#   bench/compare-tools.sh [build-dir]      (default: build/release)
#
# The build directory must hold src/trk2scene, src/gltf/scene2gltf and
# src/preview/scene2svg. The runs happen in a scratch directory that holds a
# copy of src/zuxlist and src/mdls4zu (the layout trk2scene expects) and the
# full-grid scene made there by trk2scene. Every run writes a new file: the
# previous one is removed first, untimed. With valgrind installed, each
# command also runs once under callgrind, whose instruction counts do not
# depend on the load of the machine.
#
# Environment: RUNS (timed runs per command, default 600), ROUNDS (hyperfine
# rounds the runs are split into, default 30), WARMUP (warm-up runs per
# command and round, default 3), NO_HYPERFINE=1 (time with $EPOCHREALTIME
# even when hyperfine is installed), NO_CALLGRIND=1 (leave the instruction
# counts out), TMPDIR (where the scratch directory is made).
#
# Exit status 0 when both ratios (tool / trk2scene) are at most 1.5, 1 when one
# is larger, 2 on a setup error.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
converter=$build/src/trk2scene
exporter=$build/src/gltf/scene2gltf
drawer=$build/src/preview/scene2svg
runs=${RUNS:-600}
rounds=${ROUNDS:-30}
warmup=${WARMUP:-3}
track=$root/samples/full-grid.trk

for bin in "$converter" "$exporter" "$drawer"; do
    if [[ ! -x $bin ]]; then
        echo "no binary at $bin (build trk2scene, scene2gltf and scene2svg first)" >&2
        exit 2
    fi
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/t2s-compare-tools-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/src"
cp "$root/src/zuxlist" "$root/src/mdls4zu" "$scratch/src/"
cd "$scratch"

# Every command must succeed before its time means anything.
if ! "$converter" "$track" full-grid.scene >/dev/null; then
    echo "trk2scene failed on $track" >&2
    exit 2
fi
for tool in "$exporter" "$drawer"; do
    if ! "$tool" full-grid.scene check.out >/dev/null; then
        echo "$(basename "$tool") failed on the full-grid scene" >&2
        exit 2
    fi
done
rm -f check.out
glb_size=$("$exporter" full-grid.scene check.glb >/dev/null && stat -c %s check.glb)
svg_size=$("$drawer" full-grid.scene check.svg >/dev/null && stat -c %s check.svg)
rm -f check.glb check.svg
sync

# median_of and times_of
source "$root/bench/timing.sh"

conv_cmd="$converter $track out.scene"
export_cmd="$exporter full-grid.scene out.glb"
draw_cmd="$drawer full-grid.scene out.svg"

if [[ -z ${NO_HYPERFINE:-} ]] && command -v hyperfine >/dev/null; then
    # Short rounds in which the three commands take turns, so that a phase
    # of load on the machine falls on all alike; medians over all runs.
    echo "timer: $(hyperfine --version), $rounds rounds of $((runs / rounds)) runs per command (no shell), $warmup warm-up runs per round"
    for ((r = 1; r <= rounds; r++)); do
        hyperfine -N --style none --warmup "$warmup" --runs $((runs / rounds)) \
            --prepare "rm -f out.scene out.glb out.svg" \
            --export-json "$scratch/times-$r.json" "$conv_cmd" "$export_cmd" "$draw_cmd" >/dev/null 2>&1
    done
    conv=$(times_of 1 | median_of)
    export=$(times_of 2 | median_of)
    draw=$(times_of 3 | median_of)
else
    echo "timer: bash \$EPOCHREALTIME, $runs runs per command taking turns, $warmup warm-up runs"
    for ((i = 0; i < warmup + runs; i++)); do
        rm -f out.scene out.glb out.svg
        t0=$EPOCHREALTIME
        "$converter" "$track" out.scene >/dev/null
        t1=$EPOCHREALTIME
        "$exporter" full-grid.scene out.glb >/dev/null
        t2=$EPOCHREALTIME
        "$drawer" full-grid.scene out.svg >/dev/null
        t3=$EPOCHREALTIME
        if ((i >= warmup)); then
            echo "$t0 $t1 $t2 $t3"
        fi
    done >"$scratch/times.txt"
    conv=$(awk '{ printf "%.9f\n", $2 - $1 }' "$scratch/times.txt" | median_of)
    export=$(awk '{ printf "%.9f\n", $3 - $2 }' "$scratch/times.txt" | median_of)
    draw=$(awk '{ printf "%.9f\n", $4 - $3 }' "$scratch/times.txt" | median_of)
fi

export_ratio=$(awk -v a="$export" -v b="$conv" 'BEGIN { printf "%.3f", a / b }')
draw_ratio=$(awk -v a="$draw" -v b="$conv" 'BEGIN { printf "%.3f", a / b }')
awk -v c="$conv" -v e="$export" -v d="$draw" -v er="$export_ratio" -v dr="$draw_ratio" \
    -v gs="$glb_size" -v ss="$svg_size" 'BEGIN {
    printf "median trk2scene (full-grid track):  %.3f ms\n", c * 1000
    printf "median scene2gltf (full-grid scene): %.3f ms, ratio %s (target: at most 1.5)\n", e * 1000, er
    printf "median scene2svg (full-grid scene):  %.3f ms, ratio %s (target: at most 1.5)\n", d * 1000, dr
    printf "full-grid .glb: %d bytes, .svg: %d bytes\n", gs, ss }'

if [[ -z ${NO_CALLGRIND:-} ]] && command -v valgrind >/dev/null; then
    instructions() {
        valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
            awk '/Collected/ { print $NF }'
    }
    ic=$(instructions $conv_cmd)
    ie=$(instructions $export_cmd)
    id=$(instructions $draw_cmd)
    awk -v c="$ic" -v e="$ie" -v d="$id" 'BEGIN {
        printf "instructions (callgrind): trk2scene %d, scene2gltf %d (%.2f times), scene2svg %d (%.2f times)\n",
            c, e, e / c, d, d / c }'
fi

if awk -v a="$export_ratio" -v b="$draw_ratio" 'BEGIN { exit !(a <= 1.5 && b <= 1.5) }'; then
    echo "time targets met"
    exit 0
fi
echo "time target MISSED"
exit 1
