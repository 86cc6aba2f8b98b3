# What `cmake --install` puts where (GNUInstallDirs, relative to the prefix):
#
#   bin/                              every program of TRK2SCENE_PROGRAMS that is built
#   share/man/man1/<program>.1.gz     its manual page, from docs/man/<program>.1.in,
#                                     naming the folders of the prefix installed to
#   share/trk2scene/src/zuxlist       the default element list and model library,
#   share/trk2scene/src/mdls4zu       laid out so that share/trk2scene can be the
#                                     working directory of a run
#   share/trk2scene/trk2scene.html    the web page, where it has been built
#                                     (TRK2SCENE_WEB_PAGE)
#   share/doc/trk2scene/              README and docs (each one over 4 KB compressed,
#                                     <name>.md.gz), their pictures, sample tracks,
#                                     copyright, changelog.gz
#
# A new program joins by adding its target name to TRK2SCENE_PROGRAMS and its
# manual page as docs/man/<name>.1.in; names whose target is not built are
# passed over.
set(TRK2SCENE_PROGRAMS trk2scene scene2svg scene2gltf trk2txt txt2trk)
set(TRK2SCENE_DATADIR "${CMAKE_INSTALL_DATADIR}/trk2scene")
set(TRK2SCENE_MAINTAINER "the trk2scene authors <trk2scene@example.org>"
    CACHE STRING "Maintainer named in the Debian package and its changelog")

find_program(TRK2SCENE_GZIP gzip REQUIRED)

# Writes `source` compressed as `target` (gzip -9n: smallest, and no name or
# time stamp in the header, so the package is the same on every build).
function(t2s_gzip source target)
  execute_process(COMMAND "${TRK2SCENE_GZIP}" -9n -c "${source}"
                  OUTPUT_FILE "${target}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${source} failed: ${failed}")
  endif()
endfunction()

# Manual pages (cmake/installed_docs.cmake): every docs/man/<name>.1.in is
# filled in into man/<name>.1 of the build tree, where the tests format it,
# naming the folders of the prefix configured (/usr/local by default). The
# page of a program that is built is filled in again at install time for the
# prefix installed to, and installed compressed.
include("${CMAKE_CURRENT_LIST_DIR}/installed_docs.cmake")
t2s_changelog_date("${PROJECT_SOURCE_DIR}/packaging/changelog.in" TRK2SCENE_DATE)
file(GLOB manual_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/docs/man/*.1.in")
foreach(source IN LISTS manual_sources)
  get_filename_component(page "${source}" NAME)
  string(REGEX REPLACE "\\.in$" "" page "${page}")
  t2s_configure_manpage("${source}" "${PROJECT_BINARY_DIR}/man/${page}" "${PROJECT_VERSION}"
                        "${TRK2SCENE_DATE}" "${CMAKE_INSTALL_FULL_DATADIR}/trk2scene"
                        "${CMAKE_INSTALL_FULL_DOCDIR}")
endforeach()

set(installed_pages "")
foreach(program IN LISTS TRK2SCENE_PROGRAMS)
  if(NOT TARGET ${program})
    continue()
  endif()
  install(TARGETS ${program} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  set(source "${PROJECT_SOURCE_DIR}/docs/man/${program}.1.in")
  if(EXISTS "${source}")
    list(APPEND installed_pages "${source}")
  else()
    message(AUTHOR_WARNING "${program} is installed without a manual page: "
                           "write docs/man/${program}.1.in")
  endif()
endforeach()
install(CODE "
  include(\"${CMAKE_CURRENT_LIST_DIR}/installed_docs.cmake\")
  t2s_install_manpages(\"${installed_pages}\" \"${PROJECT_VERSION}\" \"${TRK2SCENE_DATE}\"
                       \"${CMAKE_INSTALL_MANDIR}\" \"${TRK2SCENE_DATADIR}\"
                       \"${CMAKE_INSTALL_DOCDIR}\" \"${TRK2SCENE_GZIP}\")")

install(FILES "${PROJECT_SOURCE_DIR}/src/zuxlist" "${PROJECT_SOURCE_DIR}/src/mdls4zu"
        DESTINATION "${TRK2SCENE_DATADIR}/src")

# The web page, which another build makes (`cmake --workflow --preset web`,
# with Emscripten and npm, which this build does not need): installed next
# to the data when it is there at install time, and left out otherwise.
set(TRK2SCENE_WEB_PAGE "${PROJECT_SOURCE_DIR}/build/web/trk2scene.html" CACHE FILEPATH
    "The web page to install next to the data, where it has been built")
install(FILES "${TRK2SCENE_WEB_PAGE}" DESTINATION "${TRK2SCENE_DATADIR}" OPTIONAL)
if(NOT EXISTS "${TRK2SCENE_WEB_PAGE}")
  message(STATUS "The web page ${TRK2SCENE_WEB_PAGE} is not built (yet): the install leaves it "
                 "out unless it is there by then (cmake --workflow --preset web)")
endif()

# Documentation. The licence goes in as the copyright file, where Debian
# expects it, and the changelog compressed.
# The copyright file in Debian's machine-readable format, the licence text
# taken from LICENSE (Debian calls the MIT licence "Expat").
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" licence)
string(REGEX REPLACE "^MIT License\n\nCopyright[^\n]*\n\n" "" licence "${licence}")
string(REGEX REPLACE "\n+$" "" licence "${licence}")
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/packaging/copyright" @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: trk2scene

Files: *
Copyright: 2026 the trk2scene authors
License: Expat
 ${licence}

Files: web/node_modules/three/*
Copyright: 2010-2026 three.js authors
License: Expat
 ${licence}
Comment: bundled into share/trk2scene/trk2scene.html, where it is installed.

Files: web/node_modules/dompurify/*
Copyright: Cure53 and other contributors
License: Apache-2.0 or MPL-2.0
Comment: bundled into share/trk2scene/trk2scene.html, where it is installed.

License: Apache-2.0
 On Debian systems, the full text of the Apache License, Version 2.0, is in
 /usr/share/common-licenses/Apache-2.0.

License: MPL-2.0
 On Debian systems, the full text of the Mozilla Public License, Version
 2.0, is in /usr/share/common-licenses/MPL-2.0.
")
configure_file("${PROJECT_SOURCE_DIR}/packaging/changelog.in"
               "${PROJECT_BINARY_DIR}/packaging/changelog" @ONLY)
t2s_gzip("${PROJECT_BINARY_DIR}/packaging/changelog" "${PROJECT_BINARY_DIR}/packaging/changelog.gz")
install(FILES "${PROJECT_BINARY_DIR}/packaging/copyright"
              "${PROJECT_BINARY_DIR}/packaging/changelog.gz"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}")
# README.md and docs/*.md, compressed where larger than 4 KB, their links
# following (cmake/installed_docs.cmake); the pictures they show or link.
file(GLOB markdown_docs RELATIVE "${PROJECT_SOURCE_DIR}" CONFIGURE_DEPENDS
     "${PROJECT_SOURCE_DIR}/docs/*.md")
install(CODE "
  include(\"${CMAKE_CURRENT_LIST_DIR}/installed_docs.cmake\")
  t2s_install_markdown(\"${PROJECT_SOURCE_DIR}\" \"README.md;${markdown_docs}\"
                       \"${CMAKE_INSTALL_DOCDIR}\" \"${TRK2SCENE_GZIP}\")")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/docs/"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}/docs"
        FILES_MATCHING PATTERN "*.png" PATTERN "*.svg"
        PATTERN "man" EXCLUDE)
# The samples are inputs to the programs (txt2trk reads the texts), so they
# stay as they are, as Debian leaves examples uncompressed.
install(DIRECTORY "${PROJECT_SOURCE_DIR}/samples/"
        DESTINATION "${CMAKE_INSTALL_DOCDIR}/samples"
        FILES_MATCHING PATTERN "*.trk" PATTERN "*.txt")
