# The Debian package: `cmake --workflow --preset package` (the release build,
# then `cpack --preset release`), or `cpack -G DEB` in any build tree, packs
# what `cmake --install` installs, under /usr.
set(CPACK_PACKAGE_NAME trk2scene)
set(CPACK_PACKAGE_VENDOR "the trk2scene authors")
set(CPACK_PACKAGE_CONTACT "${TRK2SCENE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "track grid to 3-D scene converter, with SVG preview and glTF export")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/package")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TRK2SCENE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The extended description; CPack puts the summary above it as the synopsis.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"trk2scene reads a track file, a binary grid of 30 by 30 cells each holding
a track-element code and a terrain code, and writes a text scene file: a
fixed lighting header, a model library copied verbatim and one line per
3-D model object with its position and angle. The element list and the
model library it reads are text files; defaults for both are installed in
/usr/share/trk2scene.

Four programs stand around it:
 - scene2svg draws a scene file from above as an SVG picture, to check a
   conversion at a glance;
 - scene2gltf exports a scene file as binary glTF 2.0, for 3-D viewers,
   editors and game engines;
 - trk2txt writes a track file as text, a map of codes to read and edit,
   and reports the element codes the element list lacks and the start
   elements;
 - txt2trk makes the track file from its text again.

Every program has a manual page; the documentation and sample tracks are in
/usr/share/doc/trk2scene.")
# The viewers the manual pages show the pictures with: rsvg-convert makes a
# PNG of a preview, f3d renders an export, xvfb-run lets it do so without a
# display.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "librsvg2-bin, f3d, xvfb")
# Debian wants these control files owned by root with usual permissions.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
