# Formats every manual page of docs/man (as configured into the build tree)
# and fails on any warning: `groff -man -ww -z` must print nothing, and
# `man -l` must show the page with its name and the project's version.
#   -Dsources=<docs/man> -Dpages=<build>/man -Dversion=<x.y.z>
#   -Dgroff=<groff> -Dman=<man>
foreach(tool groff man)
  if(NOT EXISTS "${${tool}}")
    message(FATAL_ERROR "${tool} not found: install the Debian package "
                        "(groff for groff, man-db for man)")
  endif()
endforeach()

file(GLOB sources "${sources}/*.1.in")
if(NOT sources)
  message(FATAL_ERROR "no manual pages in ${sources}")
endif()
foreach(source IN LISTS sources)
  get_filename_component(name "${source}" NAME)
  string(REGEX REPLACE "\\.1\\.in$" "" program "${name}")
  set(page "${pages}/${program}.1")
  if(NOT EXISTS "${page}")
    message(FATAL_ERROR "${name} was not configured into ${page}")
  endif()

  execute_process(COMMAND "${groff}" -man -ww -z "${page}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "" OR NOT err STREQUAL "")
    message(FATAL_ERROR "groff -man -ww -z ${page} (status ${rc}):\n${out}${err}")
  endif()

  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat
                          PAGER=cat "${man}" --warnings=all -l "${page}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
    message(FATAL_ERROR "man -l ${page} (status ${rc}):\n${err}")
  endif()
  # The header names the page, the footer carries the version.
  string(TOUPPER "${program}" title)
  foreach(expected "${title}(1)" "NAME" "SYNOPSIS" "DESCRIPTION" "EXIT STATUS" "DIAGNOSTICS"
                   "EXAMPLES" "SEE ALSO" "trk2scene ${version}")
    string(FIND "${out}" "${expected}" at)
    if(at LESS 0)
      message(FATAL_ERROR "man -l ${page} does not show '${expected}':\n${out}")
    endif()
  endforeach()
  string(REGEX MATCH "\n +${program} - [^\n]+" name_line "${out}")
  if(NOT name_line)
    message(FATAL_ERROR "man -l ${page}: no NAME line '${program} - ...':\n${out}")
  endif()
  message(STATUS "${program}(1) formats without warnings")
endforeach()
