# Formats every manual page of docs/man (as configured into the build tree)
# and fails on any warning: `groff -man -ww -z` must print nothing, and
# `man -l` must show the page with its name, the section heading "User
# Commands", the project's version, the date of the newest changelog entry,
# and in SEE ALSO the pages of all the other programs.
#   -Dsources=<docs/man> -Dpages=<build>/man -Dversion=<x.y.z>
#   -Dchangelog=<packaging/changelog.in> -Dgroff=<groff> -Dman=<man>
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
set(programs "")
foreach(source IN LISTS sources)
  get_filename_component(name "${source}" NAME)
  string(REGEX REPLACE "\\.1\\.in$" "" program "${name}")
  list(APPEND programs "${program}")
endforeach()
# The trailer of the newest entry, " -- Name <mail>  Sat, 12 Dec 2026 ...".
file(STRINGS "${changelog}" trailer REGEX "^ -- " LIMIT_COUNT 1)
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)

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
  # Header: "TRK2SCENE(1)   User Commands   TRK2SCENE(1)".
  if(NOT out MATCHES "^[^\n]*${title}\\(1\\) +User Commands +${title}\\(1\\)")
    message(FATAL_ERROR "man -l ${page}: the header is not '${title}(1) User Commands':\n${out}")
  endif()
  # Footer: "trk2scene 1.0.0   2026-12-12   TRK2SCENE(1)", the date that of the
  # changelog's newest entry.
  if(NOT out MATCHES "\ntrk2scene [^\n]* ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9]) +${title}\\(1\\)")
    message(FATAL_ERROR "man -l ${page}: no date YYYY-MM-DD in the footer:\n${out}")
  endif()
  set(date "${CMAKE_MATCH_1}-${CMAKE_MATCH_2}-${CMAKE_MATCH_3}")
  set(year "${CMAKE_MATCH_1}")
  math(EXPR month "${CMAKE_MATCH_2} - 1")
  math(EXPR day "${CMAKE_MATCH_3}")
  list(GET months ${month} month)
  if(NOT trailer MATCHES "  [A-Z][a-z][a-z], 0?${day} ${month} ${year} ")
    message(FATAL_ERROR "man -l ${page}: the date ${date} is not that of the newest "
                        "changelog entry:\n${trailer}")
  endif()
  string(FIND "${out}" "\nSEE ALSO\n" at)
  string(SUBSTRING "${out}" ${at} -1 see_also)
  foreach(other IN LISTS programs)
    if(NOT other STREQUAL program AND NOT see_also MATCHES "[^a-z0-9]${other}\\(1\\)")
      message(FATAL_ERROR "man -l ${page}: SEE ALSO does not name ${other}(1):\n${see_also}")
    endif()
  endforeach()
  message(STATUS "${program}(1) formats without warnings")
endforeach()
