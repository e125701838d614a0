# The Linux viewer for 64-bit ARM on musl (Debian's musl-dev:arm64, through dpkg
# --add-architecture arm64), with Debian's cross compiler (g++-aarch64-linux-gnu).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(SELFDOC_MUSL_TRIPLET aarch64-linux-musl)
include(${CMAKE_CURRENT_LIST_DIR}/musl.cmake)
