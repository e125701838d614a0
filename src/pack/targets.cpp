#include "pack/targets.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "pack/pack_error.hpp"
#include "base/doc_format.hpp"

namespace selfdoc {
namespace {

// The machine numbers of the known targets in their executables' headers.
constexpr uint16_t ElfMachineX86_64 = 62;
constexpr uint16_t ElfMachineAarch64 = 183;
constexpr uint16_t PeMachineAmd64 = 0x8664;
constexpr uint64_t ElfMachineOffset = 18;
constexpr uint64_t PeOffsetField = 0x3C;  // where the executable header keeps the PE header's offset
constexpr std::string_view PeSignature{"PE\0\0", 4};
constexpr std::string_view LinuxX86_64 = KnownTargets[0];
constexpr std::string_view LinuxAarch64 = KnownTargets[1];
constexpr std::string_view WindowsX86_64 = KnownTargets[2];

// "a, b and c"
template <typename Names>
std::string AsList(const Names& names) {
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) list += i + 1 == names.size() ? " and " : ", ";
    list += names[i];
  }
  return list;
}

std::optional<uint64_t> LittleEndianAt(InputFile& file, uint64_t offset, std::size_t width) {
  const std::string bytes = file.ReadAt(offset, width);
  if (bytes.size() < width) return std::nullopt;
  uint64_t value = 0;
  for (std::size_t i = width; i-- > 0;) value = value << 8 | static_cast<uint8_t>(bytes[i]);
  return value;
}

std::string HexNumber(uint64_t value) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "0x%04llX", static_cast<unsigned long long>(value));
  return buffer;
}

std::string ElfTarget(InputFile& program) {
  const std::optional<uint64_t> machine = LittleEndianAt(program, ElfMachineOffset, 2);
  if (machine == ElfMachineX86_64) return std::string(LinuxX86_64);
  if (machine == ElfMachineAarch64) return std::string(LinuxAarch64);
  return "unknown (ELF machine " + (machine ? std::to_string(*machine) : "cut off") + ")";
}

std::string PeTarget(InputFile& program) {
  const std::optional<uint64_t> peHeader = LittleEndianAt(program, PeOffsetField, 4);
  if (!peHeader || program.ReadAt(*peHeader, PeSignature.size()) != PeSignature) return "DOS (no PE header)";
  const std::optional<uint64_t> machine = LittleEndianAt(program, *peHeader + PeSignature.size(), 2);
  if (machine == PeMachineAmd64) return std::string(WindowsX86_64);
  return "unknown (PE machine " + (machine ? HexNumber(*machine) : "cut off") + ")";
}

std::string StubName(std::string_view target) {
  return "selfdoc-view-" + std::string(target) + (target.starts_with("windows-") ? ".exe" : "");
}

}  // namespace

std::string_view HostTarget() {
#if defined(__linux__) && defined(__x86_64__)
  return LinuxX86_64;
#elif defined(__linux__) && defined(__aarch64__)
  return LinuxAarch64;
#else
  return {};
#endif
}

bool IsKnownTarget(std::string_view target) {
  return std::find(KnownTargets.begin(), KnownTargets.end(), target) != KnownTargets.end();
}

std::string KnownTargetList() { return AsList(KnownTargets); }

std::vector<std::string> StubCandidates(std::string_view target, const std::string& programDirectory) {
  std::vector<std::string> candidates;
  if (target == HostTarget()) candidates.push_back(programDirectory + "/selfdoc-view");
  candidates.push_back(programDirectory + "/" + StubName(target));
  candidates.push_back(programDirectory + "/../lib/selfdoc/" + StubName(target));
  return candidates;
}

std::string FindStub(std::string_view target, const std::string& programDirectory) {
  const std::vector<std::string> candidates = StubCandidates(target, programDirectory);
  for (const std::string& candidate : candidates) {
    if (FileExists(candidate)) return candidate;
  }
  throw PackError("no viewer stub for " + std::string(target) + ": looked for " + AsList(candidates) +
                  "; build it, or give its path with --stub PATH");
}

std::string DescribeTarget(InputFile& program) {
  const std::string start = program.ReadAt(0, 4);
  if (start.size() == 4 && IsElfMagic(reinterpret_cast<const uint8_t*>(start.data()))) return ElfTarget(program);
  return PeTarget(program);
}

}  // namespace selfdoc
