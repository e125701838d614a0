# The viewer for Windows, in a configure of this tree for Windows (the toolchain file
# cmake/toolchains/mingw-w64-x86_64.cmake): one console program, linked statically (no C++
# runtime, libgcc or winpthread DLL, only the system's own DLLs) and stripped.
selfdoc_library(windows USES terminal text)
target_link_libraries(selfdoc_windows PUBLIC winspool)
selfdoc_library(app USES viewer terminal windows)

add_executable(selfdoc-view-windows-x86_64 src/app/windows_main.cpp)
target_include_directories(selfdoc-view-windows-x86_64 PRIVATE ${CMAKE_BINARY_DIR}/include-roots/app)
target_compile_options(selfdoc-view-windows-x86_64 PRIVATE ${SELFDOC_CONVERSION_WARNINGS})
target_link_libraries(selfdoc-view-windows-x86_64 PRIVATE selfdoc_app)
# No time stamp in the headers: the same sources make the same program, and the same document file.
target_link_options(selfdoc-view-windows-x86_64 PRIVATE -static -static-libgcc -static-libstdc++ -s
                    -Wl,--no-insert-timestamp)
