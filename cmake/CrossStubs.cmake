# The viewer stubs, each a build of its own (SELFDOC_STUB_ONLY) configured from this tree with the
# toolchain file of its target: this machine's as build/selfdoc-view, on musl, which the build
# needs; the other targets' as build/selfdoc-view-NAME (.exe for Windows), where Debian's cross
# compiler and C library for them are here, left out with a note otherwise. Each comes with its
# .debug file. The sanitizer and fuzzer builds test the code, not the stubs: their viewer is the
# dynamic one of CMakeLists.txt.

include(ExternalProject)

# The static C library each stub is linked with, for the package's Static-Built-Using
# (cmake/Package.cmake).
set(SELFDOC_STUB_C_LIBRARIES)

# selfdoc_stub(NAME TOOLCHAIN SUFFIX): the stub for target NAME, build/selfdoc-viewSUFFIX.
function(selfdoc_stub name toolchain suffix)
  set(stub ${CMAKE_BINARY_DIR}/selfdoc-view${suffix})
  if(name MATCHES "^windows-")
    string(APPEND stub .exe)
  endif()
  ExternalProject_Add(stub-${name}
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/stubs/${name}
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/toolchains/${toolchain}.cmake
      -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
      -DCMAKE_RUNTIME_OUTPUT_DIRECTORY=${CMAKE_BINARY_DIR}
      -DSELFDOC_STUB_ONLY=ON
      -DSELFDOC_STUB_SUFFIX=${suffix}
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

# The target of this machine's viewer, and its musl.
string(TOLOWER "${CMAKE_HOST_SYSTEM_PROCESSOR}" host_processor)
if(host_processor MATCHES "^(x86_64|amd64)$")
  set(SELFDOC_NATIVE_TARGET linux-x86_64)
  set(native_triplet x86_64-linux-musl)
elseif(host_processor MATCHES "^(aarch64|arm64)$")
  set(SELFDOC_NATIVE_TARGET linux-aarch64)
  set(native_triplet aarch64-linux-musl)
else()
  message(FATAL_ERROR "No viewer for this machine's processor, ${CMAKE_HOST_SYSTEM_PROCESSOR}: "
                      "the viewer is built for x86-64 and AArch64")
endif()

set(SELFDOC_CROSS_STUBS)
if(SELFDOC_SANITIZE OR SELFDOC_FUZZ)
  set(SELFDOC_VIEW_TARGET selfdoc-view)
  set(SELFDOC_VIEW_FILE $<TARGET_FILE:selfdoc-view>)
else()
  selfdoc_has_musl(${native_triplet} has_musl)
  if(NOT has_musl)
    message(FATAL_ERROR "No musl C library in /usr/lib/${native_triplet}: the viewer is built on musl. "
                        "Install Debian's musl-tools (scripts/install-packages build does).")
  endif()
  selfdoc_stub(${SELFDOC_NATIVE_TARGET} ${native_triplet} "")
  list(APPEND SELFDOC_STUB_C_LIBRARIES /usr/lib/${native_triplet}/libc.a)
  set(SELFDOC_VIEW_TARGET stub-${SELFDOC_NATIVE_TARGET})
  set(SELFDOC_VIEW_FILE ${CMAKE_BINARY_DIR}/selfdoc-view)

  if(NOT SELFDOC_NATIVE_TARGET STREQUAL "linux-aarch64")
    find_program(SELFDOC_CXX_AARCH64 aarch64-linux-gnu-g++)
    selfdoc_has_musl(aarch64-linux-musl has_arm64_musl)
    if(NOT SELFDOC_CXX_AARCH64)
      message(STATUS "No aarch64-linux-gnu-g++ (Debian package g++-aarch64-linux-gnu): "
                     "the linux-aarch64 viewer is not built")
    elseif(NOT has_arm64_musl)
      message(STATUS "No musl for arm64 (Debian package musl-dev:arm64, after dpkg --add-architecture arm64): "
                     "the linux-aarch64 viewer is not built")
    else()
      selfdoc_stub(linux-aarch64 aarch64-linux-musl -linux-aarch64)
      list(APPEND SELFDOC_STUB_C_LIBRARIES /usr/lib/aarch64-linux-musl/libc.a)
      list(APPEND SELFDOC_CROSS_STUBS linux-aarch64)
    endif()
  endif()

  find_program(SELFDOC_CXX_MINGW x86_64-w64-mingw32-g++-posix)
  if(SELFDOC_CXX_MINGW)
    selfdoc_stub(windows-x86_64 mingw-w64-x86_64 -windows-x86_64)
    execute_process(COMMAND ${SELFDOC_CXX_MINGW} -print-file-name=libmingw32.a
                    OUTPUT_VARIABLE mingw_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
    file(REAL_PATH ${mingw_runtime} mingw_runtime)
    list(APPEND SELFDOC_STUB_C_LIBRARIES ${mingw_runtime})
    list(APPEND SELFDOC_CROSS_STUBS windows-x86_64)
  else()
    message(STATUS "No x86_64-w64-mingw32-g++-posix (Debian package g++-mingw-w64-x86-64-posix): "
                   "the windows-x86_64 viewer is not built")
  endif()
endif()

if(TARGET selfdoc_test_support)
  target_compile_definitions(selfdoc_test_support PUBLIC SELFDOC_VIEW_BIN="${SELFDOC_VIEW_FILE}")
endif()
# The end-to-end tests check each stub built and run documents of it (under qemu-user), and find
# the notices of the Windows one.
if(TARGET selfdoc_e2e_tests)
  add_dependencies(selfdoc_e2e_tests ${SELFDOC_VIEW_TARGET})
  target_compile_definitions(selfdoc_e2e_tests PRIVATE SELFDOC_STUB_SIZE_LIMIT=${SELFDOC_STUB_SIZE_LIMIT})
  if(NOT SELFDOC_SANITIZE AND NOT SELFDOC_FUZZ)
    target_compile_definitions(selfdoc_e2e_tests PRIVATE SELFDOC_STUBS_FOR_DISTRIBUTION)
  endif()
  if("linux-aarch64" IN_LIST SELFDOC_CROSS_STUBS)
    add_dependencies(selfdoc_e2e_tests stub-linux-aarch64)
    target_compile_definitions(selfdoc_test_support PUBLIC
      SELFDOC_VIEW_LINUX_AARCH64_BIN="${CMAKE_BINARY_DIR}/selfdoc-view-linux-aarch64")
  endif()
  if("windows-x86_64" IN_LIST SELFDOC_CROSS_STUBS)
    add_dependencies(selfdoc_e2e_tests stub-windows-x86_64)
    target_compile_definitions(selfdoc_e2e_tests PRIVATE
      SELFDOC_VIEW_WINDOWS_X86_64_BIN="${CMAKE_BINARY_DIR}/selfdoc-view-windows-x86_64.exe")
  endif()
endif()
