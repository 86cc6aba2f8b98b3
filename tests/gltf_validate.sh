#!/usr/bin/env bash
# Converts every bundled sample with trk2scene, exports each scene with
# scene2gltf, together with two scenes made from the circuit sample (one
# whose library is not ours, one whose library lacks models the scene uses),
# and runs the Khronos glTF Validator on every .glb. Fails on any error or
# warning the validator reports, and on any failed run.
#
#   tests/gltf_validate.sh TRK2SCENE SCENE2GLTF SOURCE_DIR WORK_DIR
#
# The validator comes from tools/gltf-validate/node_modules, which
# `tools/prerequisites test` installs.
set -euo pipefail

trk2scene=$1
scene2gltf=$2
source_dir=$3
work=$4

validator_dir=$source_dir/tools/gltf-validate
if [[ ! -d $validator_dir/node_modules/gltf-validator ]]; then
    echo "The glTF Validator is not installed: run tools/prerequisites test"
    exit 1
fi

rm -rf "$work"
mkdir -p "$work"
glbs=()
# trk2scene reads src/zuxlist and src/mdls4zu from the working directory.
cd "$source_dir"
for track in samples/*.trk; do
    name=$(basename "$track" .trk)
    "$trk2scene" "$track" "$work/$name.scene" >/dev/null
done

# The circuit scene with another library in place of ours: the lighting
# header, the library's text, then the count line and the object lines.
head -n 6 "$work/circuit.scene" >"$work/header.part"
sed -n '/^objects [0-9]*\r$/,$p' "$work/circuit.scene" >"$work/objects.part"
printf 'Library of another viewer\r\nmodel "straight" 10\r\n{ 1 2 3 }\r\n' >"$work/foreign.part"
cat "$work/header.part" "$work/foreign.part" "$work/objects.part" >"$work/foreign-library.scene"
# Our library without the blocks of models 10 (straight) and 82 (grass),
# which the circuit uses most, and with its "models" count lowered to match.
awk '/^models [0-9]+\r$/ { sub(/[0-9]+/, $2 - 2) }
     /^model (10|82) / { skip = 1 }
     !skip { print }
     skip && /^end\r$/ { skip = 0 }' "$work/circuit.scene" >"$work/partial-library.scene"

for scene in "$work"/*.scene; do
    name=$(basename "$scene" .scene)
    echo "scene2gltf $name.scene $name.glb"
    "$scene2gltf" "$scene" "$work/$name.glb"
    glbs+=("$work/$name.glb")
done

cd "$work"
node "$validator_dir/validate.mjs" "${glbs[@]}"
