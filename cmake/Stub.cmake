# The viewer stub that documents carry, built for distribution: one static program that needs no
# file at run time, stripped, with its debug information in NAME.debug beside it (found through
# its debug link, so that a crash can still be symbolised).
#
# It is optimised as the build type says (-O2 for RelWithDebInfo, the default): -Os saves only 3%
# of the image (the static C library is most of it) and makes the search and the page drawing
# 30% and 140% slower.
#
# SELFDOC_STUB_ONLY builds nothing but the stub (the cross builds of cmake/CrossStubs.cmake);
# SELFDOC_STUB_SUFFIX is appended to its file name there ("-linux-aarch64").

option(SELFDOC_STUB_ONLY "Build only the viewer stub: no packer, tests or benchmarks" OFF)
set(SELFDOC_STUB_SUFFIX "" CACHE STRING "Appended to the viewer stub's file name")

# Unused functions and data are left out of the static link.
add_compile_options(-ffunction-sections -fdata-sections)

function(selfdoc_distribution_stub target)
  if(SELFDOC_STUB_SUFFIX)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${target}${SELFDOC_STUB_SUFFIX})
  endif()
  # The sanitizers' run-time libraries are shared: those builds keep a dynamic viewer.
  if(SELFDOC_SANITIZE OR SELFDOC_FUZZ)
    return()
  endif()
  target_link_options(${target} PRIVATE -static -Wl,--gc-sections)
  set(file $<TARGET_FILE:${target}>)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug ${file} ${file}.debug
    COMMAND ${CMAKE_OBJCOPY} --strip-all --remove-section=.comment ${file}
    COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=${file}.debug ${file}
    COMMENT "Static stub ${target}: stripped, debug information in its .debug file"
    VERBATIM)
endfunction()
