# Installs the build tree under a scratch prefix (with a hyphen in it, which
# roff would print as a typographic one) and reads the installed docs as a
# user would:
# - every manual page, decompressed and formatted, names the data folder of
#   that prefix in its FILES and its EXAMPLES, names no share/trk2scene or
#   share/doc/trk2scene folder of any other prefix, and every path under the
#   prefix that it names exists;
# - every relative link of the installed Markdown docs (README.md and
#   docs/*.md, compressed or not) leads to a file inside the doc folder;
# - no Markdown doc over 4 KB is left uncompressed, and every .gz unpacks.
#   -Dbuild=<build tree> -Dwork=<scratch directory> -Dgzip=<gzip> -Dman=<man>
foreach(tool gzip man)
  if(NOT EXISTS "${${tool}}")
    message(FATAL_ERROR "${tool} not found: install the Debian package "
                        "(gzip for gzip, man-db for man)")
  endif()
endforeach()
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")
set(prefix "${work}/pre-fix")
set(data "${prefix}/share/trk2scene")
set(docs "${prefix}/share/doc/trk2scene")

execute_process(COMMAND ${CMAKE_COMMAND} --install "${build}" --prefix "${prefix}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}${err}")
endif()

# Sets `out` to the text of `file`, decompressed when it ends in .gz.
function(text_of file out)
  if(file MATCHES "\\.gz$")
    execute_process(COMMAND "${gzip}" -dc "${file}" RESULT_VARIABLE rc OUTPUT_VARIABLE text
                    ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${file} does not unpack: ${err}")
    endif()
  else()
    file(READ "${file}" text)
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Sets `out` to the section `heading` of the formatted page `text`: the lines
# from the heading to the next line that starts with a capital letter.
function(section_of text heading out)
  string(FIND "${text}" "\n${heading}\n" begin)
  if(begin LESS 0)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  string(LENGTH "\n${heading}\n" skip)
  math(EXPR begin "${begin} + ${skip}")
  string(SUBSTRING "${text}" ${begin} -1 rest)
  string(REGEX REPLACE "\n[A-Z].*$" "" rest "${rest}")
  set(${out} "${rest}" PARENT_SCOPE)
endfunction()

file(GLOB pages "${prefix}/share/man/man1/*.1.gz")
if(NOT pages)
  message(FATAL_ERROR "no manual page installed under ${prefix}/share/man/man1")
endif()
foreach(page IN LISTS pages)
  get_filename_component(name "${page}" NAME)
  string(REGEX REPLACE "\\.gz$" "" name "${name}")
  text_of("${page}" roff)
  file(WRITE "${work}/${name}" "${roff}")
  # In roff a path's hyphens are written \-: a plain hyphen may print as a
  # typographic one, which a shell does not take.
  string(FIND "${roff}" "${prefix}" at)
  if(NOT at LESS 0)
    message(FATAL_ERROR "${name} gives the prefix ${prefix} with its hyphen unescaped")
  endif()
  # Wide enough that no path is broken or pushed past a line end.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 MANWIDTH=250 MANPAGER=cat
                          PAGER=cat "${man}" -l "${work}/${name}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE shown ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT err STREQUAL "")
    message(FATAL_ERROR "man -l ${name} (status ${rc}):\n${err}")
  endif()

  foreach(heading FILES EXAMPLES)
    section_of("${shown}" "${heading}" section)
    string(FIND "${section}" "${data}" at)
    if(at LESS 0)
      message(FATAL_ERROR "${name}: ${heading} does not name the installed data folder "
                          "${data}:\n${section}")
    endif()
  endforeach()

  # Every folder of ours a page names is one of this prefix, and exists.
  string(REPLACE "${prefix}/" "<prefix>/" rest "${shown}")
  foreach(folder "share/trk2scene" "share/doc/trk2scene")
    string(REPLACE "<prefix>/${folder}" "" other "${rest}")
    string(FIND "${other}" "${folder}" at)
    if(NOT at LESS 0)
      math(EXPR at "${at} - 40")
      if(at LESS 0)
        set(at 0)
      endif()
      string(SUBSTRING "${other}" ${at} 120 context)
      message(FATAL_ERROR "${name} names a ${folder} of another prefix than ${prefix}:\n"
                          "...${context}...")
    endif()
  endforeach()
  string(REGEX MATCHALL "<prefix>/[^ \n\t),;'\"]*" named "${rest}")
  foreach(path IN LISTS named)
    string(REGEX REPLACE "[.:]$" "" path "${path}")
    string(REPLACE "<prefix>/" "${prefix}/" path "${path}")
    if(NOT path MATCHES "[*]" AND NOT EXISTS "${path}")
      message(FATAL_ERROR "${name} names ${path}, which is not installed")
    endif()
  endforeach()
  message(STATUS "${name}: names ${data} in FILES and EXAMPLES, and only installed paths")
endforeach()

# The Markdown docs: links, and compression.
file(GLOB_RECURSE markdown "${docs}/*.md" "${docs}/*.md.gz")
if(NOT markdown)
  message(FATAL_ERROR "no Markdown docs installed under ${docs}")
endif()
set(links 0)
foreach(doc IN LISTS markdown)
  file(RELATIVE_PATH shown_name "${docs}" "${doc}")
  if(NOT doc MATCHES "\\.gz$")
    file(SIZE "${doc}" bytes)
    if(bytes GREATER 4096)
      message(FATAL_ERROR "${shown_name} is ${bytes} bytes, but installed uncompressed")
    endif()
  endif()
  text_of("${doc}" text)
  get_filename_component(dir "${doc}" DIRECTORY)
  # The link targets, gathered without the square brackets, which a CMake
  # list takes for nesting.
  string(REPLACE "](" "<link>" text "${text}")
  string(REGEX MATCHALL "<link>[^)]*" targets "${text}")
  foreach(target IN LISTS targets)
    string(SUBSTRING "${target}" 6 -1 target)
    string(REGEX REPLACE "#.*$" "" file "${target}")
    if(file STREQUAL "" OR file MATCHES "^[A-Za-z][A-Za-z0-9+.-]*:")
      continue()
    endif()
    cmake_path(APPEND dir "${file}" OUTPUT_VARIABLE resolved)
    cmake_path(NORMAL_PATH resolved)
    cmake_path(IS_PREFIX docs "${resolved}" NORMALIZE inside)
    if(NOT inside OR NOT EXISTS "${resolved}" OR IS_DIRECTORY "${resolved}")
      message(FATAL_ERROR "${shown_name}: the link (${target}) leads to no file of the "
                          "installed docs")
    endif()
    math(EXPR links "${links} + 1")
  endforeach()
endforeach()
list(LENGTH markdown count)
message(STATUS "${links} relative links of ${count} installed docs resolve")

file(REMOVE_RECURSE "${work}")
