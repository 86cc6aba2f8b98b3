# Installs the build tree into a scratch prefix, checks that every file is
# where it belongs, and runs the installed programs the way the manual says:
# trk2scene from <prefix>/share/trk2scene on a sample given by its absolute
# path, scene2svg on the scene it made. Both must give exactly the bytes,
# messages and exit statuses of the build tree's programs run from the
# source tree.
#   -Dbuild=<build tree> -Dsource=<source tree> -Dwork=<scratch directory>
#   -Dtrk2scene=<built trk2scene> -Dscene2svg=<built scene2svg>
#   -Dweb_page=<the web page the build installs where it is built>
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
set(prefix "${work}/prefix")

execute_process(COMMAND ${CMAKE_COMMAND} --install "${build}" --prefix "${prefix}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}${err}")
endif()

set(expected
  bin/trk2scene
  bin/scene2svg
  bin/scene2gltf
  bin/trk2txt
  bin/txt2trk
  share/trk2scene/src/zuxlist
  share/trk2scene/src/mdls4zu
  share/man/man1/trk2scene.1.gz
  share/man/man1/scene2svg.1.gz
  share/man/man1/scene2gltf.1.gz
  share/man/man1/trk2txt.1.gz
  share/man/man1/txt2trk.1.gz
  share/doc/trk2scene/copyright
  share/doc/trk2scene/changelog.gz
  share/doc/trk2scene/README.md.gz
  share/doc/trk2scene/docs/formats.md.gz
  share/doc/trk2scene/docs/elements.md.gz
  share/doc/trk2scene/docs/samples.md.gz
  share/doc/trk2scene/docs/preview.md.gz
  share/doc/trk2scene/docs/preview/circuit.png
  share/doc/trk2scene/docs/preview/circuit.svg
  share/doc/trk2scene/docs/gltf.md.gz
  share/doc/trk2scene/docs/gltf/circuit.png
  share/doc/trk2scene/docs/gltf/sky.svg)
file(GLOB samples RELATIVE "${source}/samples" "${source}/samples/*.trk" "${source}/samples/*.txt")
foreach(sample IN LISTS samples)
  list(APPEND expected "share/doc/trk2scene/samples/${sample}")
endforeach()
foreach(file IN LISTS expected)
  if(NOT EXISTS "${prefix}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
# The data files and the samples are our own, unchanged.
foreach(pair "src/zuxlist=share/trk2scene/src/zuxlist" "src/mdls4zu=share/trk2scene/src/mdls4zu"
             "samples/circuit.trk=share/doc/trk2scene/samples/circuit.trk")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${source}/${from}" "${prefix}/${to}"
                  RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${to} differs from ${from}")
  endif()
endforeach()
# The web page, where it has been built, next to the data, unchanged; else
# not at all.
if(EXISTS "${web_page}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${web_page}"
                          "${prefix}/share/trk2scene/trk2scene.html" RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "share/trk2scene/trk2scene.html is not the built page ${web_page}")
  endif()
elseif(EXISTS "${prefix}/share/trk2scene/trk2scene.html")
  message(FATAL_ERROR "share/trk2scene/trk2scene.html is installed, but no page was built")
endif()
# Nothing but programs in bin/: no test or developer tool is installed.
file(GLOB programs RELATIVE "${prefix}/bin" "${prefix}/bin/*")
foreach(program IN LISTS programs)
  if(NOT program MATCHES "^(trk2scene|scene2svg|scene2gltf|trk2txt|txt2trk)$")
    message(FATAL_ERROR "bin/${program} is installed, but is no program of ours")
  endif()
  if(NOT EXISTS "${prefix}/share/man/man1/${program}.1.gz")
    message(FATAL_ERROR "bin/${program} is installed without its manual page")
  endif()
endforeach()

# Runs `command` in `dir`; sets <name>_rc and <name>_out.
function(run name dir)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${dir}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT err STREQUAL "")
    message(FATAL_ERROR "${ARGN} wrote to standard error:\n${err}")
  endif()
  set(${name}_rc "${rc}" PARENT_SCOPE)
  set(${name}_out "${out}" PARENT_SCOPE)
endfunction()

function(expect_same what built installed)
  if(NOT "${${built}_rc}" STREQUAL "${${installed}_rc}" OR
     NOT "${${built}_out}" STREQUAL "${${installed}_out}")
    message(FATAL_ERROR "${what}: the build tree gives status ${${built}_rc} and\n"
                        "${${built}_out}\nthe installed program status ${${installed}_rc} and\n"
                        "${${installed}_out}")
  endif()
endfunction()

function(expect_same_file built installed)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${built}" "${installed}"
                  RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "${installed} differs from ${built}")
  endif()
endfunction()

run(built "${source}" "${trk2scene}" "${source}/samples/circuit.trk" "${work}/built.scene")
run(installed "${prefix}/share/trk2scene" "${prefix}/bin/trk2scene"
    "${source}/samples/circuit.trk" "${work}/installed.scene")
if(NOT built_rc EQUAL 0)
  message(FATAL_ERROR "the build tree's trk2scene failed (${built_rc}):\n${built_out}")
endif()
expect_same("trk2scene samples/circuit.trk" built installed)
expect_same_file("${work}/built.scene" "${work}/installed.scene")

run(drawn_built "${work}" "${scene2svg}" built.scene built.svg)
run(drawn_installed "${work}" "${prefix}/bin/scene2svg" built.scene installed.svg)
expect_same("scene2svg" drawn_built drawn_installed)
expect_same_file("${work}/built.svg" "${work}/installed.svg")

file(REMOVE_RECURSE "${work}")
