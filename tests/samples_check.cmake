# Turns every text source samples/<name>.txt into a track file with txt2trk
# and checks that it is exactly the committed samples/<name>.trk, and that
# every committed track has its text source.
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
file(GLOB sources RELATIVE "${samples}" "${samples}/*.txt")
file(GLOB tracks RELATIVE "${samples}" "${samples}/*.trk")
if(NOT sources)
  message(FATAL_ERROR "no text sources in ${samples}")
endif()
string(REGEX REPLACE "\\.txt(;|$)" ".trk\\1" expected "${sources}")
if(NOT expected STREQUAL tracks)
  message(FATAL_ERROR "text sources ${sources} do not match the tracks ${tracks}")
endif()
foreach(source IN LISTS sources)
  string(REGEX REPLACE "\\.txt$" ".trk" track "${source}")
  execute_process(COMMAND "${txt2trk}" "${samples}/${source}" "${work}/${track}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "txt2trk samples/${source} failed (${rc}): ${out}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${samples}/${track}" "${work}/${track}"
                  RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "samples/${track} is not what samples/${source} describes")
  endif()
endforeach()
message(STATUS "${sources}: each gives its committed track")
