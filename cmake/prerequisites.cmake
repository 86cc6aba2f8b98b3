# What the build needs from outside, as tools/prerequisites.txt lists it; the
# messages name the package and the command that installs it, never a
# package of their own.
#
#   t2s_package_providing(<what> <var>)
#       sets <var> to the Debian package that brings <what> (a header or a
#       command, as the list's last column names it)
#   t2s_require_prerequisites(<purpose> <why>)
#       stops the configuration with a message naming every package that
#       <purpose> needs and lacks, and the command that installs them

set(T2S_PREREQUISITES "${PROJECT_SOURCE_DIR}/tools/prerequisites")

function(t2s_package_providing what var)
  file(STRINGS "${T2S_PREREQUISITES}.txt" lines REGEX "^[a-z]+ +deb +[^ ]+ +[^ ]+$")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE " +" ";" fields "${line}")
    list(GET fields 3 provides)
    if(provides STREQUAL what)
      list(GET fields 2 package)
      set(${var} "${package}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "tools/prerequisites.txt names no package that brings ${what}")
endfunction()

function(t2s_require_prerequisites purpose why)
  execute_process(COMMAND bash "${T2S_PREREQUISITES}" --missing ${purpose}
                  OUTPUT_VARIABLE missing RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "tools/prerequisites --missing ${purpose} failed")
  endif()
  string(STRIP "${missing}" missing)
  if(missing)
    string(REPLACE "\n" " " missing "${missing}")
    message(FATAL_ERROR "${why} need what is not installed: ${missing}.\n"
                        "Run `tools/prerequisites ${purpose}` to install it.")
  endif()
endfunction()
