# Header-only libraries of the host (Debian's rapidjson-dev) for the builds
# that compile for another system (WebAssembly, Windows): their toolchains
# look for headers only in their own system root, and the host's
# /usr/include must not be searched as a whole (its C library headers would
# stand in for theirs). Each library is seen through a folder of its own that
# holds a link to it alone.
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
