# The Linux viewer for x86-64 on musl (Debian's musl-tools and musl-dev), with Debian's g++.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_CXX_COMPILER x86_64-linux-gnu-g++)
set(SELFDOC_MUSL_TRIPLET x86_64-linux-musl)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
