# Run by cpack once it has installed the package's files into its staging folder, before it packs
# them: the installed tree becomes the layout Debian's policy asks of a package. The manual pages
# and the changelog are compressed as Debian compresses them (gzip -9n: no name or time inside,
# so the same files give the same package); the zsh completion moves to the folder where Debian's
# packages put theirs; the copyright file and lintian's overrides are added.

set(usr "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${usr}/share/doc/${CPACK_PACKAGE_NAME}")

# The changelog's latest entry is the version being packed.
file(STRINGS "${CPACK_SELFDOC_CHANGELOG}" first_line LIMIT_COUNT 1)
string(REGEX MATCH "^${CPACK_PACKAGE_NAME} \\(([^)]*)\\)" entry "${first_line}")
if(NOT CMAKE_MATCH_1 STREQUAL CPACK_PACKAGE_VERSION)
  message(FATAL_ERROR "packaging/deb/changelog: its latest entry is for version '${CMAKE_MATCH_1}', "
                      "not ${CPACK_PACKAGE_VERSION}: write one for ${CPACK_PACKAGE_VERSION} at its top")
endif()

function(selfdoc_gzip file)
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${file}")
  endif()
endfunction()

file(GLOB pages "${usr}/share/man/man1/*.1")
foreach(page IN LISTS pages)
  selfdoc_gzip("${page}")
endforeach()

file(RENAME "${usr}/share/zsh/site-functions" "${usr}/share/zsh/vendor-completions")

file(COPY_FILE "${CPACK_SELFDOC_COPYRIGHT}" "${doc}/copyright")
file(COPY_FILE "${CPACK_SELFDOC_CHANGELOG}" "${doc}/changelog")
selfdoc_gzip("${doc}/changelog")
file(MAKE_DIRECTORY "${usr}/share/lintian/overrides")
file(COPY_FILE "${CPACK_SELFDOC_LINTIAN_OVERRIDES}" "${usr}/share/lintian/overrides/${CPACK_PACKAGE_NAME}")
