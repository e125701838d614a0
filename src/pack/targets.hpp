// The machines a document can be made for, where their viewer stubs are found, and which machine
// a program was made for.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "pack/files.hpp"

namespace selfdoc {

constexpr std::array<std::string_view, 3> KnownTargets = {"linux-x86_64", "linux-aarch64", "windows-x86_64"};

// The target of the machine the packer runs on; empty where the packer knows no viewer for it.
std::string_view HostTarget();

bool IsKnownTarget(std::string_view target);

// The known targets as a list for messages: "linux-x86_64, linux-aarch64 and windows-x86_64".
std::string KnownTargetList();

// Where the viewer stub for `target` may be, in the order it is looked for: beside the packer
// (`selfdoc-view` for the host's target, and `selfdoc-view-TARGET` for every target), then in
// `../lib/selfdoc/` of an installed tree. A Windows stub's name ends in ".exe".
std::vector<std::string> StubCandidates(std::string_view target, const std::string& programDirectory);

// The first of StubCandidates that exists; throws PackError naming each path looked at when
// none does.
std::string FindStub(std::string_view target, const std::string& programDirectory);

// The target a program was made for, from its headers (ELF e_machine, PE machine), or what is
// known of it: "unknown (ELF machine 8)", "DOS (no PE header)".
std::string DescribeTarget(InputFile& program);

}  // namespace selfdoc
