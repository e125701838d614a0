# The viewer stubs of the targets (cmake/Targets.cmake), each a build of its own
# (SELFDOC_STUB_ONLY) configured from this tree with the toolchain file of its target: this
# machine's as build/selfdoc-view, on musl, which the build needs; the other targets' under their
# stub names (build/selfdoc-view-NAME), where Debian's cross compiler and C library for them are
# here, left out with a note otherwise. Each comes with its .debug file. The sanitizer and fuzzer
# builds test the code, not the stubs: their viewer is the dynamic one of CMakeLists.txt.

include(ExternalProject)

# The static C library each stub is linked with, for the package's Static-Built-Using
# (cmake/Package.cmake).
set(SELFDOC_STUB_C_LIBRARIES)

# The file of the C library that the stub of `target` links: musl's libc.a, or the mingw-w64
# runtime as its compiler (found by selfdoc_cross_stub_missing) finds it.
function(selfdoc_stub_c_library target result)
  set(musl ${SELFDOC_TARGET_${target}_MUSL})
  if(musl)
    set(${result} /usr/lib/${musl}/libc.a PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND ${SELFDOC_CXX_${target}} -print-file-name=libmingw32.a
                  OUTPUT_VARIABLE runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(REAL_PATH ${runtime} runtime)
  set(${result} ${runtime} PARENT_SCOPE)
endfunction()

# selfdoc_stub(TARGET FILE): the stub of TARGET, built as build/FILE.
function(selfdoc_stub target file)
  set(stub ${CMAKE_BINARY_DIR}/${file})
  ExternalProject_Add(stub-${target}
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/stubs/${target}
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/toolchains/${SELFDOC_TARGET_${target}_TOOLCHAIN}.cmake
      -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
      -DCMAKE_RUNTIME_OUTPUT_DIRECTORY=${CMAKE_BINARY_DIR}
      -DSELFDOC_STUB_ONLY=ON
      -DSELFDOC_STUB_NAME=${file}
      -DSELFDOC_WERROR=${SELFDOC_WERROR}
      -DSELFDOC_UNICODE_TABLES=${SELFDOC_UNICODE_TABLES}
    DEPENDS unicode_tables
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${stub} ${stub}.debug)
endfunction()

# Debian's multiarch musl-dev for TRIPLET is here.
function(selfdoc_has_musl triplet result)
  if(EXISTS /usr/lib/${triplet}/libc.a AND EXISTS /usr/include/${triplet}/stdlib.h)
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Why the stub of another target cannot be built here, or "" when it can.
function(selfdoc_cross_stub_missing target result)
  set(missing "")
  set(compiler ${SELFDOC_TARGET_${target}_COMPILER})
  find_program(SELFDOC_CXX_${target} ${compiler})
  set(musl ${SELFDOC_TARGET_${target}_MUSL})
  if(musl)
    selfdoc_has_musl(${musl} has_musl)
  endif()
  if(NOT SELFDOC_CXX_${target})
    set(missing "No ${compiler} (Debian package ${SELFDOC_TARGET_${target}_COMPILER_PACKAGE})")
  elseif(musl AND NOT has_musl)
    set(missing "No musl for ${musl} (Debian package ${SELFDOC_TARGET_${target}_MUSL_PACKAGE})")
  endif()
  set(${result} "${missing}" PARENT_SCOPE)
endfunction()

set(SELFDOC_CROSS_STUBS)
if(SELFDOC_SANITIZE OR SELFDOC_FUZZ)
  set(SELFDOC_VIEW_TARGET selfdoc-view)
  set(SELFDOC_VIEW_FILE $<TARGET_FILE:selfdoc-view>)
else()
  set(native_musl ${SELFDOC_TARGET_${SELFDOC_NATIVE_TARGET}_MUSL})
  selfdoc_has_musl(${native_musl} has_musl)
  if(NOT has_musl)
    message(FATAL_ERROR "No musl C library in /usr/lib/${native_musl}: the viewer is built on musl. "
                        "Install Debian's musl-tools (scripts/install-packages build does).")
  endif()
  selfdoc_stub(${SELFDOC_NATIVE_TARGET} selfdoc-view)
  selfdoc_stub_c_library(${SELFDOC_NATIVE_TARGET} library)
  list(APPEND SELFDOC_STUB_C_LIBRARIES ${library})
  set(SELFDOC_VIEW_TARGET stub-${SELFDOC_NATIVE_TARGET})
  set(SELFDOC_VIEW_FILE ${CMAKE_BINARY_DIR}/selfdoc-view)

  foreach(target ${SELFDOC_TARGETS})
    if(target STREQUAL SELFDOC_NATIVE_TARGET)
      continue()
    endif()
    selfdoc_cross_stub_missing(${target} missing)
    if(missing)
      message(STATUS "${missing}: the ${target} viewer is not built")
    else()
      selfdoc_stub(${target} ${SELFDOC_TARGET_${target}_STUB})
      selfdoc_stub_c_library(${target} library)
      list(APPEND SELFDOC_STUB_C_LIBRARIES ${library})
      list(APPEND SELFDOC_CROSS_STUBS ${target})
    endif()
  endforeach()
endif()

if(TARGET selfdoc_test_support)
  # This machine's viewer, and the emulator that runs its programs too (for the tests that need
  # what the emulator does).
  target_compile_definitions(selfdoc_test_support PUBLIC SELFDOC_VIEW_BIN="${SELFDOC_VIEW_FILE}"
    SELFDOC_NATIVE_EMULATOR="${SELFDOC_TARGET_${SELFDOC_NATIVE_TARGET}_EMULATOR}")
endif()
# The end-to-end tests check each stub built (the generated list of them, with each one's
# executable format) and run documents of the other Linux targets' stubs (under qemu-user), which
# tests/support takes from the generated list of those.
if(TARGET selfdoc_e2e_tests)
  add_dependencies(selfdoc_e2e_tests ${SELFDOC_VIEW_TARGET})
  target_compile_definitions(selfdoc_e2e_tests PRIVATE SELFDOC_STUB_SIZE_LIMIT=${SELFDOC_STUB_SIZE_LIMIT})
  if(NOT SELFDOC_SANITIZE AND NOT SELFDOC_FUZZ)
    target_compile_definitions(selfdoc_e2e_tests PRIVATE SELFDOC_STUBS_FOR_DISTRIBUTION)
  endif()
  set(emulated)
  set(built "    {\"native\", \"${SELFDOC_VIEW_FILE}\", \"${SELFDOC_TARGET_${SELFDOC_NATIVE_TARGET}_HEADERS}\"},\n")
  foreach(target ${SELFDOC_CROSS_STUBS})
    add_dependencies(selfdoc_e2e_tests stub-${target})
    string(APPEND built "    {\"${target}\", \"${CMAKE_BINARY_DIR}/${SELFDOC_TARGET_${target}_STUB}\", "
                        "\"${SELFDOC_TARGET_${target}_HEADERS}\"},\n")
    if(SELFDOC_TARGET_${target}_EMULATOR)
      string(APPEND emulated "    {\"${target}\", \"${CMAKE_BINARY_DIR}/${SELFDOC_TARGET_${target}_STUB}\", "
                             "\"${SELFDOC_TARGET_${target}_EMULATOR}\"},\n")
    endif()
  endforeach()
endif()
if(TARGET selfdoc_test_support)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/emulated_stubs.inc CONTENT "@emulated@" @ONLY)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/built_stubs.inc CONTENT "@built@" @ONLY)
  target_include_directories(selfdoc_test_support PUBLIC ${CMAKE_BINARY_DIR}/generated)
endif()
