# The Windows build (`cmake --workflow --preset windows`, cross-built with
# Debian's MinGW-w64, cmake/mingw-w64.cmake): the very libraries of the
# native build, with the Windows side of src/platform/, linked into five
# static .exe programs, tested under Wine against the native build and packed
# into a zip. Included by the top-level CMakeLists.txt before src/ when the
# target system is Windows.

t2s_require_prerequisites(windows "The Windows build and its tests")

# RapidJSON, header-only, from the host.
include(cmake/host_headers.cmake)
t2s_host_header(RAPIDJSON_ROOT_DIR rapidjson)

# Every program of the build lands in build/windows/ itself: trk2scene.exe,
# scene2svg.exe, ...
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")

# printf and its kin from MinGW-w64's own C99 implementation rather than the
# old C runtime's (msvcrt), which knows no %zu and rounds some numbers its own
# way: every message the same bytes as on Linux.
add_compile_definitions(__USE_MINGW_ANSI_STDIO=1)
