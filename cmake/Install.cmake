# The installed tree (make install, cmake --install, the Debian package): the packer in bin/, every
# viewer stub that was built in lib/selfdoc/ under its target's name, where the packer looks for
# them relative to its own path (so the tree can be moved), the manual pages, and the README with
# the sample document.

install(TARGETS selfdoc RUNTIME DESTINATION bin)
install(PROGRAMS ${SELFDOC_VIEW_FILE} DESTINATION lib/selfdoc
        RENAME selfdoc-view-${SELFDOC_NATIVE_TARGET})
# The viewers for other targets come from their own builds: each is installed when it was built.
foreach(stub selfdoc-view-linux-x86_64 selfdoc-view-linux-aarch64 selfdoc-view-windows-x86_64.exe)
  if(NOT stub STREQUAL "selfdoc-view-${SELFDOC_NATIVE_TARGET}")
    install(PROGRAMS ${CMAKE_BINARY_DIR}/${stub} DESTINATION lib/selfdoc OPTIONAL)
  endif()
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/man/selfdoc.1 ${PROJECT_SOURCE_DIR}/man/selfdoc-view.1
        DESTINATION share/man/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/sample.md
        DESTINATION share/doc/selfdoc)
