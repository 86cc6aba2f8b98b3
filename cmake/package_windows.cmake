# The Windows zip (`cmake --workflow --preset windows`, or `cpack -G ZIP` in
# the Windows build tree): build/windows/package/trk2scene-<version>-windows-x86_64.zip,
# with its SHA-256 beside it (the .zip.sha256 file, as `sha256sum` writes it,
# for `sha256sum -c`), one folder that is the working directory of a run:
#
#   trk2scene.exe scene2svg.exe scene2gltf.exe trk2txt.exe txt2trk.exe
#   src/zuxlist src/mdls4zu           the default element list and model library
#   trk2scene.html                    the web page, where it has been built
#   README.md LICENSE.txt docs/windows.md
set(TRK2SCENE_PROGRAMS trk2scene scene2svg scene2gltf trk2txt txt2trk)
foreach(program IN LISTS TRK2SCENE_PROGRAMS)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION .)
  endif()
endforeach()
install(FILES "${PROJECT_SOURCE_DIR}/src/zuxlist" "${PROJECT_SOURCE_DIR}/src/mdls4zu"
        DESTINATION src)
set(TRK2SCENE_WEB_PAGE "${PROJECT_SOURCE_DIR}/build/web/trk2scene.html" CACHE FILEPATH
    "The web page to pack beside the programs, where it has been built")
install(FILES "${TRK2SCENE_WEB_PAGE}" DESTINATION . OPTIONAL)
install(FILES "${PROJECT_SOURCE_DIR}/README.md" "${PROJECT_SOURCE_DIR}/docs/windows.md"
        DESTINATION .)
install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION . RENAME LICENSE.txt)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME trk2scene)
set(CPACK_PACKAGE_VENDOR "the trk2scene authors")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_FILE_NAME "trk2scene-${PROJECT_VERSION}-windows-x86_64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/package")
set(CPACK_PACKAGE_CHECKSUM SHA256)
include(CPack)
