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

# (The wasm preset also leaves out the tests, the benchmarks and the hardening
# flags of the native package, which are the native build's.)

# Header-only libraries of the host (Debian's rapidjson-dev): the toolchain
# looks for headers only in Emscripten's own system root, and the host's
# /usr/include must not be searched as a whole (its C library headers would
# stand in for Emscripten's). Each library is seen through a folder of its
# own that holds a link to it alone.
function(t2s_host_header variable name)
  find_path(host_dir ${name} PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
  if(NOT host_dir)
    message(FATAL_ERROR "${name} not found under /usr/include")
  endif()
  set(view "${PROJECT_BINARY_DIR}/host-headers/${variable}")
  file(MAKE_DIRECTORY "${view}")
  file(CREATE_LINK "${host_dir}/${name}" "${view}/${name}" SYMBOLIC)
  set(${variable} "${view}" CACHE PATH "${name} of the host, seen alone" FORCE)
  unset(host_dir CACHE)
endfunction()
t2s_host_header(RAPIDJSON_ROOT_DIR rapidjson)

# Every program of the build lands in build/wasm/ itself: trk2scene.js,
# scene2svg.js, ... beside trk2scene-module.mjs.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")
