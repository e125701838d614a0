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
// The file ends inside its executable's own header.
struct FileTooShort {};
// The headers place part of the program (a table, a segment) at `offset`, past the file's end.
struct HeadersPointPastTheEnd {
  uint64_t offset;
};

std::string Named(std::string_view name, const std::string& what) { return std::string(name) + ": " + what; }

std::string Bytes(uint64_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

std::string Hex(uint64_t value) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "0x%llX", static_cast<unsigned long long>(value));
  return buffer;
}

}  // namespace

uint64_t ProgramImageEnd(InputFile& file) {
  const std::string start = file.ReadAt(0, 4);
  const bool elf = start.size() == 4 && IsElfMagic(reinterpret_cast<const uint8_t*>(start.data()));
  if (!elf && !start.starts_with("MZ")) {
    throw PackError(Named(file.Name(), "not a program: it starts with neither the ELF signature nor \"MZ\""));
  }
  // The header itself is read at offset 0; every other read is where the header points.
  const ReadExactlyAt read = [&file](uint64_t offset, void* dest, std::size_t count) {
    const std::string bytes = file.ReadAt(offset, count);
    if (bytes.size() < count && offset == 0) throw FileTooShort{};
    if (bytes.size() < count) throw HeadersPointPastTheEnd{offset};
    std::memcpy(dest, bytes.data(), count);
  };
  // A stream's size is known only once it has been read to its end; until then the reads alone
  // find where it ends.
  const uint64_t fileSize = file.Size().value_or(std::numeric_limits<uint64_t>::max());
  uint64_t imageEnd = 0;
  try {
    imageEnd = FindImageEnd(read, fileSize);
  } catch (const FileTooShort&) {
    throw PackError(Named(file.Name(), "too short for an executable's headers"));
  } catch (const HeadersPointPastTheEnd& damage) {
    const std::optional<uint64_t> size = file.Size();
    throw PackError(Named(file.Name(), "its headers are damaged: they place part of the program at byte " +
                                           std::to_string(damage.offset) + " (" + Hex(damage.offset) +
                                           "), beyond the end of the file" +
                                           (size ? " (" + Bytes(*size) + ")" : std::string())));
  }
  if (imageEnd < ExecutableHeaderSize) {
    throw PackError(Named(file.Name(), "not a program: its headers put the end of its program image at byte " +
                                           std::to_string(imageEnd) + ", inside the headers"));
  }
  return imageEnd;
}

std::string ReadProgramImage(InputFile& executable) {
  const uint64_t imageEnd = ProgramImageEnd(executable);
  const std::optional<uint64_t> size = executable.Size();
  std::string image;
  if (!size || imageEnd <= *size) image = executable.ReadAt(0, static_cast<std::size_t>(imageEnd));
  if (image.size() < imageEnd) {
    const uint64_t fileSize = executable.Size().value_or(image.size());
    throw PackError(Named(executable.Name(), "not an executable: its headers put the end of its program image at byte " +
                                                 std::to_string(imageEnd) + ", beyond its size of " +
                                                 std::to_string(fileSize) + " bytes"));
  }
  return image;
}

}  // namespace selfdoc
