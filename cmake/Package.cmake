# The Debian package (make deb): the installed tree under /usr, in
# build/selfdoc_VERSION_ARCH.deb, with its Depends worked out by dpkg-shlibdeps from what the
# packer links, laid out as Debian's policy wants it by cmake/DebianLayout.cmake once cpack has
# installed it (compressed manual pages, the copyright file, the changelog, lintian's overrides),
# and given the field cpack cannot write by cmake/DebianFields.cmake once made (Static-Built-Using).
# It is a native package: its version has no Debian revision.

# Who maintains the package: the placeholder the maintainers replace with their name and address
# (the package's Maintainer and the trailer of its changelog).
set(SELFDOC_MAINTAINER "selfdoc maintainers <selfdoc@example.org>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME selfdoc)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${SELFDOC_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "make self-displaying text documents")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "selfdoc packs a text file behind a small full-screen viewer: the result is one"
  "executable file that shows the text in the terminal when it is run, and needs"
  "nothing else on the machine it is sent to.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackageChecks.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianLayout.cmake)
# What cmake/DebianLayout.cmake adds to the package.
configure_file(${PROJECT_SOURCE_DIR}/packaging/deb/changelog ${CMAKE_BINARY_DIR}/deb/changelog @ONLY)
set(CPACK_SELFDOC_CHANGELOG ${CMAKE_BINARY_DIR}/deb/changelog)
set(CPACK_SELFDOC_COPYRIGHT ${PROJECT_SOURCE_DIR}/packaging/deb/copyright)
set(CPACK_SELFDOC_LINTIAN_OVERRIDES ${PROJECT_SOURCE_DIR}/packaging/deb/lintian-overrides)

# Static-Built-Using: the source packages, at the versions built with, of the C libraries the
# viewers are linked with statically (cmake/CrossStubs.cmake): musl, and mingw-w64 where the
# Windows viewer is built, as dpkg names them. cpack has no way to write the field;
# cmake/DebianFields.cmake adds it once the package is made.
find_program(SELFDOC_DPKG_QUERY dpkg-query)
# The source package and version of the package that holds FILE ("musl (= 1.2.3-1)"), or "".
function(selfdoc_source_package file result)
  set(${result} "" PARENT_SCOPE)
  # "musl-dev:amd64: /usr/lib/x86_64-linux-musl/libc.a"
  execute_process(COMMAND ${SELFDOC_DPKG_QUERY} --search ${file}
                  OUTPUT_VARIABLE owner RESULT_VARIABLE failed ERROR_QUIET)
  string(REGEX MATCH "^[^,: ]+(:[a-z0-9]+)?" package "${owner}")
  if(failed OR NOT package)
    return()
  endif()
  execute_process(COMMAND ${SELFDOC_DPKG_QUERY} --show "--showformat=\${source:Package} (= \${source:Version})"
                          ${package}
                  OUTPUT_VARIABLE source RESULT_VARIABLE failed ERROR_QUIET)
  if(NOT failed)
    set(${result} "${source}" PARENT_SCOPE)
  endif()
endfunction()
set(static_sources)
if(SELFDOC_DPKG_QUERY)
  foreach(library IN LISTS SELFDOC_STUB_C_LIBRARIES)
    selfdoc_source_package(${library} source)
    if(source)
      list(APPEND static_sources "${source}")
    else()
      message(STATUS "dpkg knows no package of ${library}: the package's Static-Built-Using leaves it out")
    endif()
  endforeach()
endif()
list(REMOVE_DUPLICATES static_sources)
list(JOIN static_sources ", " CPACK_SELFDOC_STATIC_BUILT_USING)
# (The sanitizer and fuzzer builds' package carries their dynamic viewer: nothing to name.)
if(CPACK_SELFDOC_STATIC_BUILT_USING)
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianFields.cmake)
endif()
include(CPack)

# The tests of the installed trees: `cmake --install` into a scratch folder that is then moved,
# and into one that is then uninstalled; the package, made by cpack first, unpacked with dpkg-deb
# and checked by lintian. The installs and cpack take turns with the build tree, as all install
# from it.
if(SELFDOC_TESTS AND NOT SELFDOC_FUZZ)
  find_program(SELFDOC_DPKG dpkg)
  find_program(SELFDOC_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(SELFDOC_DPKG)
    execute_process(COMMAND ${SELFDOC_DPKG} --print-architecture
                    OUTPUT_VARIABLE SELFDOC_DEB_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  set(SELFDOC_DEB_FILE
      ${CMAKE_BINARY_DIR}/selfdoc_${PROJECT_VERSION}_${SELFDOC_DEB_ARCHITECTURE}.deb)

  add_executable(selfdoc_install_tests ${PROJECT_SOURCE_DIR}/tests/install/install_test.cpp)
  target_link_libraries(selfdoc_install_tests PRIVATE selfdoc_test_support GTest::gtest GTest::gtest_main)
  target_compile_definitions(selfdoc_install_tests PRIVATE
    SELFDOC_CMAKE="${CMAKE_COMMAND}"
    SELFDOC_BUILD_DIR="${CMAKE_BINARY_DIR}"
    SELFDOC_NATIVE_STUB="${SELFDOC_TARGET_${SELFDOC_NATIVE_TARGET}_STUB}"
    SELFDOC_DEB_FILE="${SELFDOC_DEB_FILE}")
  if(NOT SELFDOC_SANITIZE)
    target_compile_definitions(selfdoc_install_tests PRIVATE SELFDOC_STUBS_FOR_DISTRIBUTION)
  endif()
  add_dependencies(selfdoc_install_tests selfdoc ${SELFDOC_VIEW_TARGET})

  add_test(NAME install.moved_tree
           COMMAND selfdoc_install_tests --gtest_filter=InstalledTreeTest.*MovedInstall*)
  add_test(NAME install.uninstall
           COMMAND selfdoc_install_tests --gtest_filter=InstalledTreeTest.*Uninstall*)
  set_tests_properties(install.moved_tree install.uninstall PROPERTIES RESOURCE_LOCK selfdoc_build_tree)
  if(SELFDOC_DPKG AND SELFDOC_DPKG_SHLIBDEPS)
    add_test(NAME deb.build
             COMMAND ${CMAKE_CPACK_COMMAND} --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake
             WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    set_tests_properties(deb.build PROPERTIES FIXTURES_SETUP selfdoc_deb
                                              RESOURCE_LOCK selfdoc_build_tree)
    add_test(NAME deb.unpacked
             COMMAND selfdoc_install_tests --gtest_filter=InstalledTreeTest.*DebianPackage*)
    set_tests_properties(deb.unpacked PROPERTIES FIXTURES_REQUIRED selfdoc_deb)
    # Nothing at any level, the pedantic one included, but what the overrides explain. (The
    # sanitizer build's package carries its instrumented viewer and packer: not one to check.)
    find_program(SELFDOC_LINTIAN lintian)
    if(NOT SELFDOC_LINTIAN)
      message(STATUS "No lintian (Debian package lintian): the package is not checked by it")
    elseif(NOT SELFDOC_SANITIZE)
      # lintian leaves its caches in TMPDIR: a folder of the test's own, removed after.
      add_test(NAME deb.lintian
               COMMAND sh -c "dir=$(mktemp -d) && TMPDIR=$dir \"$0\" \"$@\"; status=$?; rm -rf \"$dir\"; exit $status"
                       ${SELFDOC_LINTIAN} --pedantic --display-info
                       --fail-on error,warning,info,pedantic ${SELFDOC_DEB_FILE})
      set_tests_properties(deb.lintian PROPERTIES FIXTURES_REQUIRED selfdoc_deb TIMEOUT 300)
    endif()
  else()
    message(STATUS "No dpkg-shlibdeps (Debian package dpkg-dev): the package's tests are left out")
  endif()

  # The manual pages render without a warning from groff (which man uses).
  find_program(SELFDOC_GROFF groff)
  if(SELFDOC_GROFF)
    foreach(page selfdoc selfdoc-view)
      add_test(NAME man.${page}
               COMMAND ${SELFDOC_GROFF} -man -Tutf8 -ww -z ${PROJECT_SOURCE_DIR}/man/${page}.1)
      set_tests_properties(man.${page} PROPERTIES FAIL_REGULAR_EXPRESSION ".")
    endforeach()
  endif()
endif()
