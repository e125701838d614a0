// The machines a document can be made for, where their viewer stubs are found, and which machine
// a program was made for. The targets themselves are one list, cmake/Targets.cmake, from which
// the build makes the table this code reads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pack/files.hpp"

namespace selfdoc {

enum class ExecutableFormat { Elf, Pe };

struct Target {
  std::string_view name;
  std::string_view stub;  // the viewer stub's file name
  ExecutableFormat format;
  uint16_t machine;  // what its headers carry: ELF e_machine, PE Machine
};

// The target of the machine the packer runs on.
std::string_view HostTarget();

bool IsKnownTarget(std::string_view target);

// The known targets as a list for messages, "A, B and C", or, with `orLast`, "A, B or C".
std::string KnownTargetList(bool orLast = false);

// Where the viewer stub for `target` may be, in the order it is looked for: beside the packer
// (`selfdoc-view` for the host's target, and the target's stub name for every target), then in
// `../lib/selfdoc/` of an installed tree.
std::vector<std::string> StubCandidates(std::string_view target, const std::string& programDirectory);

// The first of StubCandidates that exists; throws PackError naming each path looked at when
// none does.
std::string FindStub(std::string_view target, const std::string& programDirectory);

// The target a program was made for, from its headers (ELF e_machine, PE machine), or what is
// known of it: "unknown (ELF machine 8)", "DOS (no PE header)".
std::string DescribeTarget(InputFile& program);

}  // namespace selfdoc
