# The machines a document can be made for: the one list of them, which every other part of the
# build reads. The viewer stubs' builds (CrossStubs.cmake), the install (Install.cmake), the
# package and the tests take their targets from here, and so does the packer, through the header
# generated below (src/pack/targets.cpp includes it). A new target is one selfdoc_target() here
# and its toolchain file in cmake/toolchains.
#
# selfdoc_target(NAME
#   TOOLCHAIN file   cmake/toolchains/FILE.cmake, which builds its stub
#   COMPILER program the compiler that toolchain names, looked for to build the stub
#   COMPILER_PACKAGE the Debian package of that compiler
#   [MUSL triplet    the musl C library it links: /usr/lib/TRIPLET, /usr/include/TRIPLET]
#   [MUSL_PACKAGE    the Debian package of that musl]
#   STUB file        the stub's file name, beside the packer and in lib/selfdoc
#   HEADERS ELF|PE   the executable format of the stub
#   MACHINE number   the machine its headers carry (ELF e_machine, PE Machine)
#   [PROCESSORS ...] the build machine's processors (CMAKE_HOST_SYSTEM_PROCESSOR, in lower case)
#                    that run this target's programs: this machine's own target is the one whose
#                    processors name it
#   [EMULATOR program] what runs its programs on another machine (qemu-user), for the tests)

set(SELFDOC_TARGETS)
function(selfdoc_target name)
  cmake_parse_arguments(PARSE_ARGV 1 TARGET ""
                        "TOOLCHAIN;COMPILER;COMPILER_PACKAGE;MUSL;MUSL_PACKAGE;STUB;HEADERS;MACHINE;EMULATOR"
                        "PROCESSORS")
  foreach(field TOOLCHAIN COMPILER COMPILER_PACKAGE MUSL MUSL_PACKAGE STUB HEADERS MACHINE EMULATOR PROCESSORS)
    set(SELFDOC_TARGET_${name}_${field} "${TARGET_${field}}" PARENT_SCOPE)
  endforeach()
  set(SELFDOC_TARGETS ${SELFDOC_TARGETS} ${name} PARENT_SCOPE)
endfunction()

selfdoc_target(linux-x86_64
  TOOLCHAIN x86_64-linux-musl
  COMPILER x86_64-linux-gnu-g++ COMPILER_PACKAGE g++-x86-64-linux-gnu
  MUSL x86_64-linux-musl MUSL_PACKAGE "musl-dev:amd64, after dpkg --add-architecture amd64"
  STUB selfdoc-view-linux-x86_64
  HEADERS ELF MACHINE 62
  PROCESSORS x86_64 amd64
  EMULATOR qemu-x86_64-static)
selfdoc_target(linux-aarch64
  TOOLCHAIN aarch64-linux-musl
  COMPILER aarch64-linux-gnu-g++ COMPILER_PACKAGE g++-aarch64-linux-gnu
  MUSL aarch64-linux-musl MUSL_PACKAGE "musl-dev:arm64, after dpkg --add-architecture arm64"
  STUB selfdoc-view-linux-aarch64
  HEADERS ELF MACHINE 183
  PROCESSORS aarch64 arm64
  EMULATOR qemu-aarch64-static)
selfdoc_target(windows-x86_64
  TOOLCHAIN mingw-w64-x86_64
  COMPILER x86_64-w64-mingw32-g++-posix COMPILER_PACKAGE g++-mingw-w64-x86-64-posix
  STUB selfdoc-view-windows-x86_64.exe
  HEADERS PE MACHINE 0x8664)

# This machine's target: the one its viewer (build/selfdoc-view) and its packer are built for.
string(TOLOWER "${CMAKE_HOST_SYSTEM_PROCESSOR}" host_processor)
set(SELFDOC_NATIVE_TARGET)
set(known_processors)
foreach(target ${SELFDOC_TARGETS})
  list(APPEND known_processors ${SELFDOC_TARGET_${target}_PROCESSORS})
  if(host_processor IN_LIST SELFDOC_TARGET_${target}_PROCESSORS)
    set(SELFDOC_NATIVE_TARGET ${target})
  endif()
endforeach()
if(NOT SELFDOC_NATIVE_TARGET)
  list(JOIN known_processors ", " known_processors)
  message(FATAL_ERROR "No viewer for this machine's processor, ${CMAKE_HOST_SYSTEM_PROCESSOR}: "
                      "the viewer is built for ${known_processors}")
endif()

# The targets for the packer (src/pack/targets.cpp), in the list's order.
set(rows)
foreach(target ${SELFDOC_TARGETS})
  if(SELFDOC_TARGET_${target}_HEADERS STREQUAL "PE")
    set(format ExecutableFormat::Pe)
  else()
    set(format ExecutableFormat::Elf)
  endif()
  string(APPEND rows "    {\"${target}\", \"${SELFDOC_TARGET_${target}_STUB}\", ${format}, "
                     "${SELFDOC_TARGET_${target}_MACHINE}},\n")
endforeach()
set(SELFDOC_TARGET_HEADER ${CMAKE_BINARY_DIR}/generated/target_list.hpp)
file(CONFIGURE OUTPUT ${SELFDOC_TARGET_HEADER} CONTENT "\
// The targets of cmake/Targets.cmake, made from its list by the build: edit the list, not this.
#pragma once

#include \"pack/targets.hpp\"

namespace selfdoc {

inline constexpr Target TargetList[] = {
@rows@};

// The target of the machine the packer is built for.
inline constexpr std::string_view BuildMachineTarget = \"${SELFDOC_NATIVE_TARGET}\";

}  // namespace selfdoc
" @ONLY)
