# program_cases (tests/support/program_cases.cpp): many runs of the five
# programs' entry points in one process, for the comparisons of the
# WebAssembly and Windows builds with the native one. Built by the native
# build's tests and by those two builds, each of its own libraries.
add_executable(program_cases ${PROJECT_SOURCE_DIR}/tests/support/program_cases.cpp)
target_include_directories(program_cases PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(program_cases PRIVATE t2s_driver t2s_preview t2s_gltf t2s_tracktext
                                            t2s_platform)
