#!/usr/bin/env bash
# The Windows zip, made afresh into a scratch folder by cpack, with a
# SHA-256 file beside it that sha256sum checks: it holds the
# five programs, src/zuxlist and src/mdls4zu (the repository's own, byte for
# byte), README.md, windows.md, LICENSE.txt and the web page (where it has
# been built, build/web/trk2scene.html) in one folder; and, run
# from that folder by Wine, each program gives the native build's bytes on
# every sample.
#
#   package_check.sh WINDOWS_BUILD NATIVE_BUILD SOURCE_DIR WINE WINE_PREFIX
set -euo pipefail
build=$1 native=$2 source=$3 wine=$4
export WINEPREFIX=$5 WINEDEBUG=-all
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cpack --config "$build/CPackConfig.cmake" -B "$scratch/package" >/dev/null
zip=$(ls "$scratch"/package/trk2scene-*-windows-x86_64.zip)
# Its SHA-256 beside it, as sha256sum writes and checks it.
[ -f "$zip.sha256" ] || { echo "package_check: no $(basename "$zip").sha256 beside the zip" >&2; exit 1; }
(cd "$scratch/package" && sha256sum --check --strict --quiet "$(basename "$zip").sha256") ||
  { echo "package_check: the zip's SHA-256 file does not check" >&2; exit 1; }
(cd "$scratch" && cmake -E tar xf "$zip")
folder=$(basename "$zip" .zip)
cd "$scratch/$folder"

fail() { echo "package_check: $*" >&2; exit 1; }
for f in trk2scene.exe scene2svg.exe scene2gltf.exe trk2txt.exe txt2trk.exe \
         src/zuxlist src/mdls4zu README.md windows.md LICENSE.txt; do
  [ -f "$f" ] || fail "$f is not in the zip"
done
if [ -f "$source/build/web/trk2scene.html" ]; then
  cmp trk2scene.html "$source/build/web/trk2scene.html" || fail "the web page is not the one built"
fi
cmp src/zuxlist "$source/src/zuxlist" || fail "src/zuxlist differs from the repository's"
cmp src/mdls4zu "$source/src/mdls4zu" || fail "src/mdls4zu differs from the repository's"

# Every sample through the programs of the zip and the native ones, each run
# in its own folder with its own copy of the inputs.
# `both OUTPUT PROGRAM ARGS...`: the zip's PROGRAM.exe into w.OUTPUT and the
# native one into n.OUTPUT, what each prints and its status into w.out, n.out.
both() {
  local output=$1 program=$2 where=$3 input=$4
  local status=0
  "$wine" "./$program.exe" "$input" "w.$output" >>w.out || status=$?
  echo "status $status" >>w.out
  status=0
  "$native/src/$where" "$input" "n.$output" >>n.out || status=$?
  echo "status $status" >>n.out
}
for track in "$source"/samples/*.trk; do
  name=$(basename "$track" .trk)
  cp "$track" "$source/samples/$name.txt" .
  both scene trk2scene trk2scene "$name.trk"
  cp n.scene in.scene
  both svg scene2svg preview/scene2svg in.scene
  both glb scene2gltf gltf/scene2gltf in.scene
  both txt trk2txt tracktext/trk2txt "$name.trk"
  both trk txt2trk tracktext/txt2trk "$name.txt"
  for kind in scene svg glb txt trk out; do
    if ! cmp "w.$kind" "n.$kind"; then
      printf '%s\n' "what the zip's programs printed, and their statuses:" && cat w.out
      printf '%s\n' "what the native programs printed, and their statuses:" && cat n.out
      fail "$name: the .$kind of the zip's programs differs"
    fi
  done
  rm -f "$name.trk" "$name.txt" in.scene w.* n.*
done
echo "the zip holds what it should; its programs give the native bytes on every sample"
