# The documentation as installed, written by `cmake --install` (and by CPack,
# which installs under /usr) for the prefix it installs to: the manual pages
# name the data and doc folders of that prefix, and the Markdown docs are
# compressed as Debian wants them, their links following. Included by
# install.cmake, which also fills in the manual pages of the build tree with
# it, and again at install time by the install script; it needs nothing of
# the configure step.
#
cmake_policy(VERSION 3.25)

# The placeholders of a manual page, docs/man/<program>.1.in:
#   @PROJECT_VERSION@      the version, from project() in CMakeLists.txt
#   @TRK2SCENE_DATE@       the release date, YYYY-MM-DD: the date of the newest
#                          entry of packaging/changelog.in, so that the same
#                          sources give the same pages on every build
#   @TRK2SCENE_DATA_DIR@   the installed data folder, <prefix>/share/trk2scene
#   @TRK2SCENE_DOC_DIR@    the installed docs, <prefix>/share/doc/trk2scene

# Sets `out` to the date of the first (newest) entry of the Debian changelog
# `changelog`, as YYYY-MM-DD. Its trailer line reads
# " -- Name <mail>  Sat, 12 Dec 2026 12:00:00 +0000".
function(t2s_changelog_date changelog out)
  file(STRINGS "${changelog}" trailer REGEX "^ -- " LIMIT_COUNT 1)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  if(NOT trailer MATCHES "  [A-Z][a-z][a-z], ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    message(FATAL_ERROR "${changelog}: no date on the first ' -- ' line")
  endif()
  set(day "${CMAKE_MATCH_1}")
  set(year "${CMAKE_MATCH_3}")
  list(FIND months "${CMAKE_MATCH_2}" month)
  if(month LESS 0)
    message(FATAL_ERROR "${changelog}: unknown month '${CMAKE_MATCH_2}'")
  endif()
  math(EXPR month "${month} + 1")
  foreach(part month day)
    string(LENGTH "${${part}}" digits)
    if(digits EQUAL 1)
      set(${part} "0${${part}}")
    endif()
  endforeach()
  set(${out} "${year}-${month}-${day}" PARENT_SCOPE)
endfunction()

# Sets `out` to the path `path` as roff text: backslashes and hyphens escaped
# (a plain hyphen may print as a typographic one, which a shell does not
# take), and led by \% so that the formatter never hyphenates it.
function(t2s_roff_path path out)
  string(REPLACE "\\" "\\e" path "${path}")
  string(REPLACE "-" "\\-" path "${path}")
  set(${out} "\\%${path}" PARENT_SCOPE)
endfunction()

# Writes the manual page `source` filled in as `output`; `datadir` and
# `docdir` are absolute.
function(t2s_configure_manpage source output version date datadir docdir)
  set(PROJECT_VERSION "${version}")
  set(TRK2SCENE_DATE "${date}")
  t2s_roff_path("${datadir}" TRK2SCENE_DATA_DIR)
  t2s_roff_path("${docdir}" TRK2SCENE_DOC_DIR)
  configure_file("${source}" "${output}" @ONLY)
endfunction()

# Sets `out` to `dir` (a GNUInstallDirs destination) under the install-time
# prefix, unless it is absolute.
function(t2s_installed_dir dir out)
  get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${prefix}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

# At install time: compresses the written file `file` (under $DESTDIR) in
# place when `compress` is true (gzip -9n: smallest, and no name or time
# stamp in the header, so the package is the same on every build), and lists
# it in the install manifest as install(FILES) would, without $DESTDIR (in
# the calling function's `manifest`).
macro(t2s_finish_installed file compress gzip)
  if(${compress})
    execute_process(COMMAND "${gzip}" -9nf "${file}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "gzip ${file} failed: ${failed}")
    endif()
    set(installed "${file}.gz")
  else()
    set(installed "${file}")
  endif()
  message(STATUS "Installing: ${installed}")
  file(CHMOD "${installed}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  string(LENGTH "$ENV{DESTDIR}" destdir_length)
  string(SUBSTRING "${installed}" ${destdir_length} -1 installed)
  list(APPEND manifest "${installed}")
endmacro()

# At install time: writes the page of every source in `sources` compressed
# into <mandir>/man1/<program>.1.gz (under $DESTDIR when set), naming
# <datadir> and <docdir> of the install-time prefix.
function(t2s_install_manpages sources version date mandir datadir docdir gzip)
  t2s_installed_dir("${mandir}" mandir)
  t2s_installed_dir("${datadir}" datadir)
  t2s_installed_dir("${docdir}" docdir)
  set(manifest "${CMAKE_INSTALL_MANIFEST_FILES}")
  foreach(source IN LISTS sources)
    get_filename_component(page "${source}" NAME)
    string(REGEX REPLACE "\\.in$" "" page "${page}")
    set(target "$ENV{DESTDIR}${mandir}/man1/${page}")
    t2s_configure_manpage("${source}" "${target}" "${version}" "${date}" "${datadir}" "${docdir}")
    t2s_finish_installed("${target}" TRUE "${gzip}")
  endforeach()
  set(CMAKE_INSTALL_MANIFEST_FILES "${manifest}" PARENT_SCOPE)
endfunction()

# Sets `out` to the Markdown `text` of the doc `name` (relative to the doc
# folder) with every relative link to a doc of `compressed` renamed to its
# compressed name (`formats.md#terrain-codes` -> `formats.md.gz#terrain-codes`).
function(t2s_links_to_compressed text name compressed out)
  get_filename_component(dir "${name}" DIRECTORY)
  # A CMake list takes square brackets for nesting: the link targets are
  # gathered without them.
  string(REPLACE "](" "<link>" marked "${text}")
  string(REGEX MATCHALL "<link>[^)#]+" links "${marked}")
  list(REMOVE_DUPLICATES links)
  foreach(link IN LISTS links)
    string(SUBSTRING "${link}" 6 -1 target)
    if(target MATCHES "^[A-Za-z][A-Za-z0-9+.-]*:")
      continue()
    endif()
    cmake_path(APPEND dir "${target}" OUTPUT_VARIABLE resolved)
    cmake_path(NORMAL_PATH resolved)
    if("${resolved}" IN_LIST compressed)
      string(REPLACE "](${target})" "](${target}.gz)" text "${text}")
      string(REPLACE "](${target}#" "](${target}.gz#" text "${text}")
    endif()
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# At install time: writes the Markdown docs `names` (relative to
# `source_dir`, installed at the same place under <docdir>), each one larger
# than 4 KB compressed, as Debian policy asks of /usr/share/doc. The layout is
# the same for `cmake --install` and the package, so the manual pages and the
# docs name one set of files. A link between the docs names the file as
# installed, so every link still resolves; pictures are not compressed (as
# Debian's own tools leave them), nor are the links to them changed.
function(t2s_install_markdown source_dir names docdir gzip)
  t2s_installed_dir("${docdir}" docdir)
  # Renaming the links to compressed docs lengthens a doc, which may push it
  # over the limit in turn: repeat until the set of compressed docs is stable.
  set(compressed "")
  while(TRUE)
    set(larger "")
    foreach(name IN LISTS names)
      file(READ "${source_dir}/${name}" text)
      t2s_links_to_compressed("${text}" "${name}" "${compressed}" text)
      string(LENGTH "${text}" bytes)
      if(bytes GREATER 4096)
        list(APPEND larger "${name}")
      endif()
    endforeach()
    if("${larger}" STREQUAL "${compressed}")
      break()
    endif()
    set(compressed "${larger}")
  endwhile()

  set(manifest "${CMAKE_INSTALL_MANIFEST_FILES}")
  foreach(name IN LISTS names)
    file(READ "${source_dir}/${name}" text)
    t2s_links_to_compressed("${text}" "${name}" "${compressed}" text)
    set(target "$ENV{DESTDIR}${docdir}/${name}")
    file(WRITE "${target}" "${text}")
    if("${name}" IN_LIST compressed)
      t2s_finish_installed("${target}" TRUE "${gzip}")
    else()
      t2s_finish_installed("${target}" FALSE "${gzip}")
    endif()
  endforeach()
  set(CMAKE_INSTALL_MANIFEST_FILES "${manifest}" PARENT_SCOPE)
endfunction()
