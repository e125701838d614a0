# The viewer stub that documents carry, built for distribution: one static program that needs no
# file at run time, stripped, with its debug information in NAME.debug beside it (found through
# its debug link, so that a crash can still be symbolised), and at most SELFDOC_STUB_SIZE_LIMIT
# bytes, the price of every document (cmake/CheckStubSize.cmake fails the build past it).
#
# Each stub is a build of its own (SELFDOC_STUB_ONLY, from cmake/CrossStubs.cmake) with a
# toolchain file of its target: musl on Linux, mingw-w64 on Windows. Its code is built without
# exceptions and RTTI and links no C++ library; what the C++ headers need at link time is
# src/app/cxx_runtime.cpp. Its file is named SELFDOC_STUB_NAME, as its target's list entry says
# (cmake/Targets.cmake), or selfdoc-view.
#
# It is optimised for size (-Os, about 40% less code than -O2), except for the loops that run over
# the whole document in code page 437 (src/base/find_text.cpp: the search and the line index's
# scan), which stay at -O2; the page drawing, about twice as slow at -Os, still takes
# microseconds. The search of a UTF-8 document (find_utf8.cpp) is -Os too: its vector code is the
# same, and it keeps the stubs within their size (0.8 KiB less code, some 10% slower).

option(SELFDOC_STUB_ONLY "Build only the viewer stub: no packer, tests or benchmarks" OFF)
set(SELFDOC_STUB_NAME "selfdoc-view" CACHE STRING "The viewer stub's file name")
set(SELFDOC_STUB_SIZE_LIMIT 131072)

# Unused functions and data are left out of the static link. On Windows, data stays in the one
# section of each file: GCC writes every zero-filled object given a section of its own into the
# file, as initialised data, where in one .bss it takes no room.
add_compile_options(-ffunction-sections $<$<NOT:$<BOOL:${WIN32}>>:-fdata-sections>)
# Nothing unwinds the stub's stack: it has no unwind tables (the debugger takes the frames from the
# .debug file).
if(SELFDOC_STUB_ONLY)
  add_compile_options(-Os -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-unwind-tables)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/src/base/find_text.cpp
                              PROPERTIES COMPILE_OPTIONS -O2)
endif()

function(selfdoc_distribution_stub target)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${SELFDOC_STUB_NAME} SUFFIX "")
  target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src/app/cxx_runtime.cpp)
  target_link_options(${target} PRIVATE -static -Wl,--gc-sections)
  set(file $<TARGET_FILE:${target}>)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug ${file} ${file}.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-all --remove-section=.comment ${file}
    COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=${file}.debug ${file}
    COMMAND ${CMAKE_COMMAND} -DSTUB=${file} -DLIMIT=${SELFDOC_STUB_SIZE_LIMIT} -P ${CMAKE_SOURCE_DIR}/cmake/CheckStubSize.cmake
    COMMENT "Static stub ${target}: stripped, debug information in its .debug file"
    VERBATIM)
endfunction()

# The copyright and licence notices that the viewer TARGET keeps in its image as plain text, so
# that every document passes them on (`selfdoc info` shows them): selfdoc's licence, then those
# of what the viewer is linked with (its C library, libgcc) and of the Unicode data its tables
# are made from. Made at build time from LICENSE and packaging/notices into viewer_notices.inc,
# which src/app/main.cpp and windows_main.cpp include.
function(selfdoc_viewer_notices target)
  if(WIN32)
    set(c_library mingw-w64)
  else()
    set(c_library musl)
  endif()
  set(notices ${CMAKE_SOURCE_DIR}/LICENSE)
  foreach(name ${c_library} libgcc unicode)
    list(APPEND notices ${CMAKE_SOURCE_DIR}/packaging/notices/${name}.txt)
  endforeach()
  set(folder ${CMAKE_BINARY_DIR}/viewer-notices)
  add_custom_command(OUTPUT ${folder}/viewer_notices.inc
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${folder}/viewer_notices.inc "-DNOTICES=${notices}"
            -P ${CMAKE_SOURCE_DIR}/cmake/ViewerNotices.cmake
    DEPENDS ${notices} ${CMAKE_SOURCE_DIR}/cmake/ViewerNotices.cmake
    COMMENT "The viewer's notices: ${c_library}, libgcc, unicode"
    VERBATIM)
  target_sources(${target} PRIVATE ${folder}/viewer_notices.inc)
  target_include_directories(${target} PRIVATE ${folder})
endfunction()
