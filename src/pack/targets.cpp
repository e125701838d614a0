#include "pack/targets.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include "base/doc_format.hpp"
#include "base/pe_image.hpp"
#include "pack/pack_error.hpp"
#include "target_list.hpp"

namespace selfdoc {
namespace {

constexpr uint64_t ElfMachineOffset = 18;

// "a, b and c", or "a, b or c".
template <typename Names>
std::string AsList(const Names& names, std::string_view last = " and ") {
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) list += i + 1 == names.size() ? last : ", ";
    list += names[i];
  }
  return list;
}

const Target* FindTarget(std::string_view name) {
  const auto found = std::find_if(std::begin(TargetList), std::end(TargetList),
                                  [name](const Target& target) { return target.name == name; });
  return found == std::end(TargetList) ? nullptr : found;
}

// The target whose headers are of `format` and carry `machine`.
const Target* TargetOfMachine(ExecutableFormat format, uint64_t machine) {
  const auto found = std::find_if(std::begin(TargetList), std::end(TargetList), [&](const Target& target) {
    return target.format == format && target.machine == machine;
  });
  return found == std::end(TargetList) ? nullptr : found;
}

// The little-endian number of `width` bytes at `offset`, or nullopt where the file ends first.
std::optional<uint64_t> NumberAt(InputFile& file, uint64_t offset, int width) {
  const std::string bytes = file.ReadAt(offset, static_cast<std::size_t>(width));
  if (bytes.size() < static_cast<std::size_t>(width)) return std::nullopt;
  return LittleEndian(reinterpret_cast<const uint8_t*>(bytes.data()), width);
}

std::string HexNumber(uint64_t value) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "0x%04llX", static_cast<unsigned long long>(value));
  return buffer;
}

std::string ElfTarget(InputFile& program) {
  const std::optional<uint64_t> machine = NumberAt(program, ElfMachineOffset, 2);
  if (!machine) return "unknown (ELF machine cut off)";
  if (const Target* target = TargetOfMachine(ExecutableFormat::Elf, *machine)) return std::string(target->name);
  return "unknown (ELF machine " + std::to_string(*machine) + ")";
}

// A read of the PE headers that the file ends before.
struct CutOff {};

std::optional<uint64_t> PeSignatureOf(InputFile& program) {
  const ReadExactlyAt read = [&program](uint64_t offset, void* dest, std::size_t count) {
    const std::string bytes = program.ReadAt(offset, count);
    if (bytes.size() < count) throw CutOff{};
    std::memcpy(dest, bytes.data(), count);
  };
  try {
    return FindPeSignature(read, program.Size().value_or(std::numeric_limits<uint64_t>::max()));
  } catch (const CutOff&) {
    return std::nullopt;
  }
}

std::string PeTarget(InputFile& program) {
  const std::optional<uint64_t> signature = PeSignatureOf(program);
  if (!signature) return "DOS (no PE header)";
  const std::optional<uint64_t> machine = NumberAt(program, *signature + PeSignatureSize, 2);
  if (!machine) return "unknown (PE machine cut off)";
  if (const Target* target = TargetOfMachine(ExecutableFormat::Pe, *machine)) return std::string(target->name);
  return "unknown (PE machine " + HexNumber(*machine) + ")";
}

}  // namespace

std::string_view HostTarget() { return BuildMachineTarget; }

bool IsKnownTarget(std::string_view target) { return FindTarget(target) != nullptr; }

std::string KnownTargetList(bool orLast) {
  std::vector<std::string_view> names;
  for (const Target& target : TargetList) names.push_back(target.name);
  return AsList(names, orLast ? " or " : " and ");
}

std::vector<std::string> StubCandidates(std::string_view target, const std::string& programDirectory) {
  std::vector<std::string> candidates;
  const Target* known = FindTarget(target);
  if (known == nullptr) return candidates;
  if (target == HostTarget()) candidates.push_back(programDirectory + "/selfdoc-view");
  candidates.push_back(programDirectory + "/" + std::string(known->stub));
  candidates.push_back(programDirectory + "/../lib/selfdoc/" + std::string(known->stub));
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
  // Whatever is not ELF lands here, "MZ" or not; InspectPackedFile has already refused other files
  // through ProgramImageEnd.
  return PeTarget(program);
}

}  // namespace selfdoc
