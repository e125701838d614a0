# What the musl toolchain files share: Debian's GCC for the target, with musl's headers and C
# library (Debian's musl-dev: /usr/include/TRIPLET and /usr/lib/TRIPLET) where glibc's would be,
# and no C++ library at the link (no libstdc++, libsupc++ or unwinder): what the C++ headers need
# at link time is the project's own src/app/cxx_runtime.cpp. The including file sets
# CMAKE_SYSTEM_PROCESSOR, CMAKE_CXX_COMPILER and SELFDOC_MUSL_TRIPLET.
set(CMAKE_SYSTEM_NAME Linux)
set(musl_include /usr/include/${SELFDOC_MUSL_TRIPLET})
set(musl_lib /usr/lib/${SELFDOC_MUSL_TRIPLET})

function(compiler_file_name option result)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${option} OUTPUT_VARIABLE name OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${result} ${name} PARENT_SCOPE)
endfunction()
compiler_file_name(-print-file-name=include gcc_include)
compiler_file_name(-print-libgcc-file-name libgcc)
compiler_file_name(-print-file-name=crtbeginT.o crtbegin)
compiler_file_name(-print-file-name=crtend.o crtend)

# The headers: the C++ library's own folders as the compiler searches them, then musl's C headers
# in place of glibc's, then GCC's (stddef.h, the vector intrinsics).
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -xc++ -E -v /dev/null OUTPUT_QUIET ERROR_VARIABLE search)
string(REGEX REPLACE ".*#include <...> search starts here:\n(.*)End of search list.*" "\\1" search "${search}")
string(REGEX MATCHALL "[^ \n]+/c\\+\\+/[^ \n]+" cxx_includes "${search}")
set(includes -nostdinc)
foreach(folder ${cxx_includes} ${musl_include} ${gcc_include})
  list(APPEND includes -isystem ${folder})
endforeach()
list(JOIN includes " " includes)
# The C++ library's headers were configured for glibc: the two glibc names they use are given
# their musl meaning (a glibc version test that fails, and glibc's name of locale_t).
set(CMAKE_CXX_FLAGS_INIT "${includes} '-D__GLIBC_PREREQ(major,minor)=0' -D__locale_t=locale_t")

# A static program from musl's start files and libc.a, with libgcc.a for what the compiler calls.
# No read-only-after-start part (RELRO): a static musl program never protects it, and on AArch64
# its alignment to 64 KiB pages costs the file up to 64 KiB of padding.
set(CMAKE_CXX_LINK_EXECUTABLE
    "<CMAKE_CXX_COMPILER> <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> -static -no-pie -nostdlib -Wl,-z,norelro ${musl_lib}/crt1.o ${musl_lib}/crti.o ${crtbegin} <OBJECTS> -o <TARGET> <LINK_LIBRARIES> -Wl,--start-group ${musl_lib}/libc.a ${libgcc} -Wl,--end-group ${crtend} ${musl_lib}/crtn.o")

