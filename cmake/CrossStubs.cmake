# The viewer stubs of the other targets, built beside the packer with Debian's cross compilers:
# build/selfdoc-view-NAME (.exe for Windows) and its .debug file. A target whose compiler is
# missing is left out with a note. Each is a build of its own (SELFDOC_STUB_ONLY), configured from
# this tree.

include(ExternalProject)

# selfdoc_cross_stub(NAME COMPILER TOOLCHAIN): the stub for target NAME, when COMPILER is here.
function(selfdoc_cross_stub name compiler toolchain)
  find_program(SELFDOC_CXX_${name} ${compiler})
  if(NOT SELFDOC_CXX_${name})
    message(STATUS "No ${compiler}: the ${name} viewer is not built")
    return()
  endif()
  set(stub ${CMAKE_BINARY_DIR}/selfdoc-view-${name})
  if(name MATCHES "^windows-")
    string(APPEND stub .exe)
  endif()
  ExternalProject_Add(stub-${name}
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/stub-${name}
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/toolchains/${toolchain}.cmake
      -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
      -DCMAKE_RUNTIME_OUTPUT_DIRECTORY=${CMAKE_BINARY_DIR}
      -DSELFDOC_STUB_ONLY=ON
      -DSELFDOC_STUB_SUFFIX=-${name}
      -DSELFDOC_WERROR=${SELFDOC_WERROR}
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS ${stub} ${stub}.debug)
  set(SELFDOC_CROSS_STUBS ${SELFDOC_CROSS_STUBS} ${name} PARENT_SCOPE)
endfunction()

set(SELFDOC_CROSS_STUBS)
# The sanitizer and fuzzer builds test the code, not the shipped stubs.
if(NOT SELFDOC_SANITIZE AND NOT SELFDOC_FUZZ)
  selfdoc_cross_stub(linux-aarch64 aarch64-linux-gnu-g++ aarch64-linux-gnu)
  selfdoc_cross_stub(windows-x86_64 x86_64-w64-mingw32-g++-posix mingw-w64-x86_64)
endif()

# The end-to-end tests check each stub built and run documents of it (under qemu-user).
if(TARGET selfdoc_e2e_tests AND NOT SELFDOC_SANITIZE AND NOT SELFDOC_FUZZ)
  target_compile_definitions(selfdoc_e2e_tests PRIVATE SELFDOC_STUBS_FOR_DISTRIBUTION)
endif()
if(TARGET selfdoc_e2e_tests AND "linux-aarch64" IN_LIST SELFDOC_CROSS_STUBS)
  add_dependencies(selfdoc_e2e_tests stub-linux-aarch64)
  target_compile_definitions(selfdoc_test_support PUBLIC
    SELFDOC_VIEW_LINUX_AARCH64_BIN="${CMAKE_BINARY_DIR}/selfdoc-view-linux-aarch64")
endif()
