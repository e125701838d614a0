# The viewer for Windows, built with the rest when Debian's mingw-w64 cross compiler is there: a
# second configure of this tree for Windows (cmake/WindowsTarget.cmake), whose program is copied
# beside the other viewers as selfdoc-view-windows-x86_64.exe. Its checks, and its tests under
# wine, run with the other tests.

# The key rules of the Windows console are plain code: the host's unit tests take them in.
if(TARGET selfdoc_tests)
  target_sources(selfdoc_tests PRIVATE ${CMAKE_SOURCE_DIR}/src/windows/console_keys.cpp)
endif()

find_program(SELFDOC_MINGW_CXX x86_64-w64-mingw32-g++-posix)
if(NOT SELFDOC_MINGW_CXX)
  message(STATUS "No x86_64-w64-mingw32-g++-posix (Debian package g++-mingw-w64-x86-64-posix): "
                 "the Windows viewer is left out")
  return()
endif()

include(ExternalProject)
set(SELFDOC_WINDOWS_STUB ${CMAKE_BINARY_DIR}/selfdoc-view-windows-x86_64.exe)
ExternalProject_Add(selfdoc-view-windows
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/windows-x86_64
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/toolchains/mingw-w64-x86_64.cmake
             -DCMAKE_BUILD_TYPE=MinSizeRel -DSELFDOC_TESTS=OFF -DSELFDOC_WERROR=${SELFDOC_WERROR}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ${CMAKE_COMMAND} -E copy_if_different
                  <BINARY_DIR>/selfdoc-view-windows-x86_64.exe ${SELFDOC_WINDOWS_STUB}
  BUILD_BYPRODUCTS ${SELFDOC_WINDOWS_STUB})

if(TARGET selfdoc_tests)
  find_program(SELFDOC_MINGW_OBJDUMP x86_64-w64-mingw32-objdump REQUIRED)
  add_test(NAME windows.stub
           COMMAND ${CMAKE_COMMAND} -DSTUB=${SELFDOC_WINDOWS_STUB} -DOBJDUMP=${SELFDOC_MINGW_OBJDUMP}
                   -P ${CMAKE_SOURCE_DIR}/cmake/CheckWindowsStub.cmake)
endif()

# The Windows viewer's tests under wine, in tmux: one test of ctest, so that its wine prefix is
# made once for all of them.
find_program(SELFDOC_WINE wine)
if(TARGET selfdoc_tests AND SELFDOC_WINE)
  file(GLOB SELFDOC_WINE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/wine/*.cpp)
  add_executable(selfdoc_wine_tests ${SELFDOC_WINE_SOURCES})
  target_link_libraries(selfdoc_wine_tests PRIVATE selfdoc_test_support GTest::gtest GTest::gtest_main)
  target_compile_definitions(selfdoc_wine_tests PRIVATE SELFDOC_WINDOWS_STUB="${SELFDOC_WINDOWS_STUB}")
  add_dependencies(selfdoc_wine_tests selfdoc-view-windows selfdoc)
  add_test(NAME wine.viewer COMMAND selfdoc_wine_tests)
  set_tests_properties(wine.viewer PROPERTIES LABELS e2e TIMEOUT 600)
elseif(TARGET selfdoc_tests)
  message(STATUS "No wine (Debian package wine64): the Windows viewer's tests under wine are left out")
endif()
