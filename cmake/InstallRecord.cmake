# The record of an install that `make uninstall` undoes (cmake/Uninstall.cmake), included at
# install time by the rules of cmake/Install.cmake: one absolute path a line, DESTDIR included,
# first the files installed, then the folders the install made, deepest first, each ending in "/".

# Whether this install is cpack's, into its staging folder STAGING: that one is not recorded.
function(selfdoc_is_staging staging result)
  string(FIND "$ENV{DESTDIR}" "${staging}" at)
  if(at EQUAL 0)
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# The install root, DESTDIR and prefix, as an absolute path.
function(selfdoc_install_root result)
  get_filename_component(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
  set(${result} ${root} PARENT_SCOPE)
endfunction()

# Notes in SELFDOC_MADE_DIRS the folders below the install root that DESTINATIONS need and that
# are not there yet, top-down; the root itself is never one. A folder that the install recorded in
# RECORD made and that is still there counts as made too, so that installing twice and
# uninstalling once leaves nothing.
function(selfdoc_note_made_dirs destinations record)
  selfdoc_install_root(root)
  set(made)
  if(EXISTS "${record}")
    file(STRINGS "${record}" recorded REGEX "/$")
    list(REVERSE recorded)
    foreach(dir IN LISTS recorded)
      if(IS_DIRECTORY "${dir}")
        list(APPEND made "${dir}")
      endif()
    endforeach()
  endif()
  foreach(destination IN LISTS destinations)
    set(dir "${root}")
    string(REPLACE "/" ";" parts "${destination}")
    foreach(part IN LISTS parts)
      string(APPEND dir "/${part}")
      if(NOT IS_DIRECTORY "${dir}")
        list(APPEND made "${dir}/")
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES made)
  set(SELFDOC_MADE_DIRS "${made}" PARENT_SCOPE)
endfunction()

# Writes RECORD: the files this install copied (CMAKE_INSTALL_MANIFEST_FILES, which leave out
# DESTDIR), then the folders noted as made, deepest first.
function(selfdoc_write_install_record record)
  set(lines)
  foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    get_filename_component(file "$ENV{DESTDIR}${file}" ABSOLUTE)
    list(APPEND lines "${file}")
  endforeach()
  set(dirs ${SELFDOC_MADE_DIRS})
  list(REVERSE dirs)
  list(APPEND lines ${dirs})
  list(JOIN lines "\n" text)
  file(WRITE "${record}" "${text}\n")
endfunction()
