#!/usr/bin/env bash
# Checks the Debian package that `cmake --workflow --preset package` (or
# `cpack -G DEB` in the build tree) made: lintian checks it (any error fails;
# warnings are printed, and so is any hardening tag, which fails too), unpacks
# it into a scratch root with dpkg-deb -x, and converts every sample with the
# unpacked trk2scene run from the unpacked usr/share/trk2scene: the scene
# files and messages must be byte-identical to the build tree's. Where the web
# page was built before the package (build/web/trk2scene.html), the package
# must carry it, unchanged, in usr/share/trk2scene.
#
#   packaging/check_deb.sh [build-dir]      (default: build/release)
#
# Needs dpkg-dev (dpkg-shlibdeps), lintian and man-db.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}

deb=$(ls "$build"/package/trk2scene_*.deb)
echo "package: $deb"
dpkg-deb --field "$deb" Package Version Section Maintainer Depends Suggests

echo "lintian:"
# lintian warns when it runs as root, as it does in CI; that line is dropped.
status=0
report=$(lintian --fail-on error "$deb" 2>&1) || status=$?
grep -v '^running with root privileges' <<<"$report" || true
if [ "$status" -ne 0 ]; then
  echo "lintian reports errors" >&2
  exit 1
fi
# The programs carry the hardening flags (cmake/hardening.cmake): lintian's
# informational tags must not say otherwise.
hardening=$(lintian -I "$deb" 2>&1 | grep -e 'hardening-' || true)
if [ -n "$hardening" ]; then
  echo "$hardening"
  echo "lintian finds programs built without the hardening flags" >&2
  exit 1
fi

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
for track in samples/*.trk; do
  name=$(basename "$track" .trk)
  absolute=$PWD/$track
  "$build"/src/trk2scene "$track" "$root/$name.built.scene" >"$root/$name.built.out"
  (cd "$root/usr/share/trk2scene" &&
    "$root/usr/bin/trk2scene" "$absolute" "$root/$name.packed.scene" >"$root/$name.packed.out")
  cmp "$root/$name.built.scene" "$root/$name.packed.scene"
  cmp "$root/$name.built.out" "$root/$name.packed.out"
done
# The packed manual page is the one the tests format, filled in for /usr.
page=$(MANWIDTH=200 man -l "$root/usr/share/man/man1/trk2scene.1.gz")
grep -q 'trk2scene - convert' <<<"$page"
grep -q '(cd /usr/share/trk2scene &&' <<<"$page"
echo "every sample converts to the same bytes with the unpacked package"
if [ -f build/web/trk2scene.html ]; then
  cmp build/web/trk2scene.html "$root/usr/share/trk2scene/trk2scene.html"
  echo "the package carries the web page"
fi
