# Run by cpack once it has made the package: adds the control field that cpack cannot write,
# Static-Built-Using (CPACK_SELFDOC_STATIC_BUILT_USING, from cmake/Package.cmake). dpkg-deb
# unpacks the package with its control files, and builds it again with the field added.

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  set(tree "${CPACK_TOPLEVEL_DIRECTORY}/static-built-using")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND dpkg-deb --raw-extract "${package}" "${tree}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "dpkg-deb could not unpack ${package}")
  endif()
  # The field joins the package's one paragraph (cpack ends it with an empty line).
  file(READ "${tree}/DEBIAN/control" control)
  string(STRIP "${control}" control)
  file(WRITE "${tree}/DEBIAN/control" "${control}\nStatic-Built-Using: ${CPACK_SELFDOC_STATIC_BUILT_USING}\n")
  execute_process(COMMAND dpkg-deb --root-owner-group --build "${tree}" "${package}"
                  OUTPUT_QUIET RESULT_VARIABLE failed)
  file(REMOVE_RECURSE "${tree}")
  if(failed)
    message(FATAL_ERROR "dpkg-deb could not build ${package} again with its Static-Built-Using")
  endif()
endforeach()
