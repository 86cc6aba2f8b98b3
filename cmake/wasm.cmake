# The WebAssembly build (`cmake --workflow --preset wasm`, Debian's Emscripten):
# the very libraries of the native build, compiled to WebAssembly, linked
# into the programs run by Node.js and into the JavaScript module of
# src/wasm/. Included by the top-level CMakeLists.txt before src/ when the
# Emscripten toolchain is in use.

t2s_require_prerequisites(wasm "The WebAssembly build and its tests")

# C++ exceptions are the failure path of every library (platform::fail
# throws, the programs' run catches): WebAssembly's own exception handling,
# which costs nothing until something is thrown.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

# memcpy and memset as WebAssembly's own instructions (bulk memory) instead of
# loops of loads and stores and calls out to JavaScript: every engine that
# has WebAssembly's exception handling has them too.
add_compile_options(-mbulk-memory)
add_link_options(-mbulk-memory)

# (The wasm preset also leaves out the tests, the benchmarks and the hardening
# flags of the native package, which are the native build's.)

# RapidJSON, header-only, from the host (cmake/host_headers.cmake).
include(cmake/host_headers.cmake)
t2s_host_header(RAPIDJSON_ROOT_DIR rapidjson)

# Every program of the build lands in build/wasm/ itself: trk2scene.js,
# scene2svg.js, ... beside trk2scene-module.mjs.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")
