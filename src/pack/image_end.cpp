#include "pack/image_end.hpp"

#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include "pack/pack_error.hpp"

namespace selfdoc {
namespace {

// The fixed fields of the executable header: an image cannot end before them.
constexpr uint64_t ExecutableHeaderSize = 28;
// The file ends before `end`, inside or before what the headers place from `offset` (0: the
// headers themselves).
struct EndsTooSoon {
  uint64_t offset;
  uint64_t end;
};

std::string Named(std::string_view name, const std::string& what) { return std::string(name) + ": " + what; }

std::string Hex(uint64_t value) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "0x%llX", static_cast<unsigned long long>(value));
  return buffer;
}

// "byte N (0xN)".
std::string Place(uint64_t offset) { return "byte " + std::to_string(offset) + " (" + Hex(offset) + ")"; }

// Where a file that ends too soon ends, and what it ends inside or before.
std::string EndsBefore(InputFile& file, const EndsTooSoon& cut) {
  const uint64_t size = file.Size().value_or(0);
  const std::string ends = "it ends at " + Place(size);
  if (cut.offset == 0) return "cut short: " + ends + ", inside its headers, which reach " + Place(cut.end);
  if (cut.offset < size) {
    return "cut short: " + ends + ", inside the part of the program that its headers place at bytes " +
           std::to_string(cut.offset) + " to " + std::to_string(cut.end) + " (" + Hex(cut.offset) + " to " +
           Hex(cut.end) + ")";
  }
  return "cut short, or its headers are damaged: " + ends +
         ", before the part of the program that its headers place at " + Place(cut.offset);
}

// The file ends inside the program image that ends at `imageEnd`.
[[noreturn]] void RefuseImageBeyondTheEnd(InputFile& file, uint64_t imageEnd) {
  throw PackError(Named(file.Name(), "cut short: it ends at " + Place(file.Size().value_or(0)) +
                                         ", inside its program image, which its headers end at " + Place(imageEnd)));
}

}  // namespace

uint64_t ProgramImageEnd(InputFile& file) {
  const std::string start = file.ReadAt(0, 4);
  const bool elf = start.size() == 4 && IsElfMagic(reinterpret_cast<const uint8_t*>(start.data()));
  if (!elf && !start.starts_with("MZ")) {
    throw PackError(Named(file.Name(), "not a program: it starts with neither the ELF signature nor \"MZ\""));
  }
  const ReadExactlyAt read = [&file](uint64_t offset, void* dest, std::size_t count) {
    const std::string bytes = file.ReadAt(offset, count);
    if (bytes.size() < count) throw EndsTooSoon{offset, offset + count};
    std::memcpy(dest, bytes.data(), count);
  };
  // A stream's size is known only once it has been read to its end; until then the reads alone
  // find where it ends.
  const uint64_t fileSize = file.Size().value_or(std::numeric_limits<uint64_t>::max());
  uint64_t imageEnd = 0;
  try {
    imageEnd = FindImageEnd(read, fileSize);
  } catch (const EndsTooSoon& cut) {
    throw PackError(Named(file.Name(), EndsBefore(file, cut)));
  }
  if (imageEnd < ExecutableHeaderSize) {
    throw PackError(Named(file.Name(), "not a program: its headers put the end of its program image at byte " +
                                           std::to_string(imageEnd) + ", inside the headers"));
  }
  if (file.ReadAt(imageEnd - 1, 1).empty()) RefuseImageBeyondTheEnd(file, imageEnd);
  return imageEnd;
}

std::string ReadProgramImage(InputFile& executable) {
  const uint64_t imageEnd = ProgramImageEnd(executable);
  std::string image = executable.ReadAt(0, static_cast<std::size_t>(imageEnd));
  if (image.size() < imageEnd) RefuseImageBeyondTheEnd(executable, imageEnd);  // cut short since
  return image;
}

}  // namespace selfdoc
