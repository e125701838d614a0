# The viewer for Windows, in a configure of this tree for Windows (cmake/CrossStubs.cmake, with
# the toolchain file of its target in cmake/Targets.cmake): one console program, static (no C++ run-time, libgcc
# or winpthread DLL: only DLLs every Windows has), stripped, its debug information beside it.
selfdoc_library(windows USES terminal screen base)
target_link_libraries(selfdoc_windows PUBLIC winspool)
selfdoc_library(app USES viewer document base windows)

selfdoc_program(selfdoc-view src/app/windows_main.cpp app)
selfdoc_viewer_notices(selfdoc-view)
# No C++ library (what the C++ headers need at link time is src/app/cxx_runtime.cpp): the C
# run-time, libgcc and the system's library alone, behind everything else.
target_link_options(selfdoc-view PRIVATE -nodefaultlibs)
set(CMAKE_CXX_STANDARD_LIBRARIES
    "-Wl,--start-group -lmingw32 -lgcc -lmoldname -lmingwex -lmsvcrt -lkernel32 -Wl,--end-group")
# No time stamp in the headers: the same sources make the same program, and the same document file.
target_link_options(selfdoc-view PRIVATE -Wl,--no-insert-timestamp)
selfdoc_distribution_stub(selfdoc-view)
