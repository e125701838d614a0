# The Windows viewer's tests: its key rules, which are plain code, in the host's unit tests; where
# it was built (cmake/CrossStubs.cmake), the checks of the program itself, and its tests under wine
# in tmux, as one test of ctest so that their wine prefix is made once for all of them.
if(NOT TARGET selfdoc_tests)
  return()
endif()
target_sources(selfdoc_tests PRIVATE ${CMAKE_SOURCE_DIR}/src/windows/console_keys.cpp
               ${CMAKE_SOURCE_DIR}/src/windows/console_input.cpp ${CMAKE_SOURCE_DIR}/src/windows/console_cells.cpp)

# The Windows target: the one whose stub is a PE program.
set(windows_target)
foreach(target ${SELFDOC_CROSS_STUBS})
  if(SELFDOC_TARGET_${target}_HEADERS STREQUAL "PE")
    set(windows_target ${target})
  endif()
endforeach()
if(NOT windows_target)
  return()
endif()
set(SELFDOC_WINDOWS_STUB ${CMAKE_BINARY_DIR}/${SELFDOC_TARGET_${windows_target}_STUB})

find_program(SELFDOC_MINGW_OBJDUMP x86_64-w64-mingw32-objdump REQUIRED)
add_test(NAME windows.stub
         COMMAND ${CMAKE_COMMAND} -DSTUB=${SELFDOC_WINDOWS_STUB} -DOBJDUMP=${SELFDOC_MINGW_OBJDUMP}
                 -P ${CMAKE_SOURCE_DIR}/cmake/CheckWindowsStub.cmake)

find_program(SELFDOC_WINE wine)
if(NOT SELFDOC_WINE)
  message(STATUS "No wine (Debian packages wine and wine64): the Windows viewer's tests under wine are left out")
  return()
endif()
file(GLOB SELFDOC_WINE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/wine/*.cpp)
add_executable(selfdoc_wine_tests ${SELFDOC_WINE_SOURCES})
target_link_libraries(selfdoc_wine_tests PRIVATE selfdoc_test_support GTest::gtest GTest::gtest_main)
target_compile_definitions(selfdoc_wine_tests PRIVATE SELFDOC_WINDOWS_STUB="${SELFDOC_WINDOWS_STUB}")
add_dependencies(selfdoc_wine_tests stub-${windows_target} selfdoc)
add_test(NAME wine.viewer COMMAND selfdoc_wine_tests)
set_tests_properties(wine.viewer PROPERTIES LABELS e2e TIMEOUT 600)
