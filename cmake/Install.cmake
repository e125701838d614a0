# The installed tree (make install, cmake --install, the Debian package): the packer in bin/, every
# viewer stub that was built in lib/selfdoc/ under its target's name, where the packer looks for
# them relative to its own path (so the tree can be moved), the manual pages, the shell
# completion, and the README with the sample document.
#
# Each install outside cpack's staging folder is recorded for `make uninstall`
# (cmake/InstallRecord.cmake): the folders below the prefix that it makes, which its first rule
# notes before anything is copied, and the files, which its last rule writes out.

set(SELFDOC_INSTALL_DIRS bin lib/selfdoc share/man/man1 share/doc/selfdoc
    share/bash-completion/completions share/zsh/site-functions)
set(SELFDOC_INSTALL_RECORD ${CMAKE_BINARY_DIR}/install_record.txt)
install(CODE "
  include(${CMAKE_CURRENT_LIST_DIR}/InstallRecord.cmake)
  if(NOT DEFINED SELFDOC_INSTALL_RECORD)
    set(SELFDOC_INSTALL_RECORD \"${SELFDOC_INSTALL_RECORD}\")
  endif()
  selfdoc_is_staging(\"${CMAKE_BINARY_DIR}/_CPack_Packages/\" SELFDOC_INSTALL_STAGING)
  if(NOT SELFDOC_INSTALL_STAGING)
    selfdoc_note_made_dirs(\"${SELFDOC_INSTALL_DIRS}\" \"\${SELFDOC_INSTALL_RECORD}\")
  endif()")

install(TARGETS selfdoc RUNTIME DESTINATION bin)
install(PROGRAMS ${SELFDOC_VIEW_FILE} DESTINATION lib/selfdoc
        RENAME ${SELFDOC_TARGET_${SELFDOC_NATIVE_TARGET}_STUB})
# The viewers for other targets come from their own builds: each is installed when it was built.
foreach(target ${SELFDOC_TARGETS})
  if(NOT target STREQUAL SELFDOC_NATIVE_TARGET)
    install(PROGRAMS ${CMAKE_BINARY_DIR}/${SELFDOC_TARGET_${target}_STUB} DESTINATION lib/selfdoc OPTIONAL)
  endif()
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/man/selfdoc.1 ${PROJECT_SOURCE_DIR}/man/selfdoc-view.1
        DESTINATION share/man/man1)
install(FILES ${PROJECT_SOURCE_DIR}/completion/selfdoc.bash DESTINATION share/bash-completion/completions
        RENAME selfdoc)
install(FILES ${PROJECT_SOURCE_DIR}/completion/_selfdoc DESTINATION share/zsh/site-functions)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/sample.md
        DESTINATION share/doc/selfdoc)

install(CODE "
  if(NOT SELFDOC_INSTALL_STAGING)
    selfdoc_write_install_record(\"\${SELFDOC_INSTALL_RECORD}\")
  endif()")

# make uninstall: undoes the install recorded last.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DRECORD=${SELFDOC_INSTALL_RECORD} -P ${CMAKE_CURRENT_LIST_DIR}/Uninstall.cmake
  VERBATIM)
