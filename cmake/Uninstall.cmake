# Undoes the install recorded in RECORD (cmake/InstallRecord.cmake): removes the files it
# installed, then each folder it made that is left empty, then the record.
#   cmake -DRECORD=build/install_record.txt -P Uninstall.cmake
cmake_minimum_required(VERSION 3.20)

if(NOT EXISTS "${RECORD}")
  message(FATAL_ERROR "No install to undo: ${RECORD} is missing (make install writes it)")
endif()
file(STRINGS "${RECORD}" paths)
foreach(path IN LISTS paths)
  if(path MATCHES "/$")
    # rmdir removes a folder only when it is empty.
    execute_process(COMMAND rmdir "${path}" RESULT_VARIABLE kept ERROR_QUIET)
    if(NOT kept)
      message(STATUS "Removed: ${path}")
    endif()
  elseif(EXISTS "${path}" OR IS_SYMLINK "${path}")
    file(REMOVE "${path}")
    if(EXISTS "${path}" OR IS_SYMLINK "${path}")
      message(FATAL_ERROR "Cannot remove ${path} (as root: sudo make uninstall)")
    endif()
    message(STATUS "Removed: ${path}")
  else()
    message(STATUS "Already gone: ${path}")
  endif()
endforeach()
file(REMOVE "${RECORD}")
