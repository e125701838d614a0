#include "program_file.hpp"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "pack/document_writer.hpp"
#include "tmux_session.hpp"

namespace selfdoc::testing {

namespace {

void WriteProgram(const std::string& path, const std::string& stubFile, const std::vector<std::string>& lines,
                  uint8_t bodyAttr, uint8_t barAttr) {
  std::ofstream file(path, std::ios::binary);
  file << ReadWholeFile(stubFile) << EncodeDocument(lines, bodyAttr, barAttr);
  file.close();
  chmod(path.c_str(), 0755);
}

bool CommandIsPresent(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// A stub run under its qemu-user emulator.
ViewerStub EmulatedStub(const std::string& target, const std::string& file, const std::string& emulator) {
  ViewerStub stub{.target = target, .file = file, .launcher = emulator};
  if (!CommandIsPresent(emulator)) stub.missing = emulator + " is not installed (scripts/install-packages test)";
  return stub;
}

#if defined(__x86_64__)
constexpr const char* ThisMachinesEmulator = "qemu-x86_64-static";
#elif defined(__aarch64__)
constexpr const char* ThisMachinesEmulator = "qemu-aarch64-static";
#endif

}  // namespace

std::string EncodeDocument(const DocLines& lines, uint8_t bodyAttr, uint8_t barAttr) {
  // The document in a string, written as DocumentWriter writes a file.
  struct StringOutput : DocumentOutput {
    void Write(std::string_view bytes) override { text += bytes; }
    void WriteAt(uint64_t offset, std::string_view bytes) override {
      text.replace(static_cast<std::size_t>(offset), bytes.size(), bytes);
    }
    std::string text;
  } output;
  DocumentWriter writer(output, "", bodyAttr, barAttr);
  for (const std::string& line : lines) writer.Line(line);
  writer.Finish();
  return std::move(output.text);
}

std::string ViewerStub::Command(const std::string& program) const { return CommandOfWord(ShellQuote(program)); }

std::string ViewerStub::CommandOfWord(const std::string& word) const {
  return launcher.empty() ? word : launcher + " " + word;
}

void PrintTo(const ViewerStub& stub, std::ostream* out) { *out << stub.target << " stub " << stub.file; }

std::vector<ViewerStub> ViewerStubs() {
  std::vector<ViewerStub> stubs = {{.target = "native", .file = SELFDOC_VIEW_BIN}};
#ifdef SELFDOC_VIEW_LINUX_AARCH64_BIN
  stubs.push_back(EmulatedStub("linux-aarch64", SELFDOC_VIEW_LINUX_AARCH64_BIN, "qemu-aarch64-static"));
#endif
  return stubs;
}

ViewerStub UnderEmulator(const ViewerStub& stub) {
  if (!stub.launcher.empty()) return stub;
  ViewerStub emulated = EmulatedStub(stub.target, stub.file, ThisMachinesEmulator);
  emulated.missing = stub.missing.empty() ? emulated.missing : stub.missing;
#ifdef __SANITIZE_ADDRESS__
  // This build's viewer is a program under AddressSanitizer, whose shadow memory the emulator
  // cannot give it.
  emulated.missing = "the viewer of a sanitizer build does not run under an emulator";
#endif
  return emulated;
}

std::string TargetName(const ViewerStub& stub) {
  std::string name = stub.target;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

void WriteDocumentProgram(const std::string& path, const std::vector<std::string>& lines,
                          uint8_t bodyAttr, uint8_t barAttr) {
  WriteProgram(path, SELFDOC_VIEW_BIN, lines, bodyAttr, barAttr);
}

void WriteDocumentProgram(const std::string& path, const std::vector<std::string>& lines, const ViewerStub& stub) {
  WriteProgram(path, stub.file, lines, 0x1E, 0x70);
}

std::string ElfFileWithSectionTableAt(uint64_t sectionTableAt) {
  std::string file(4096, '\0');
  file.replace(0, 7, "\x7F" "ELF\x02\x01\x01");  // 64-bit, little-endian
  file[18] = 62;  // e_machine: x86-64
  for (int i = 0; i < 8; ++i) file[40 + static_cast<std::size_t>(i)] = static_cast<char>(sectionTableAt >> (8 * i));
  file[52] = 64;  // e_ehsize
  file[58] = 64;  // e_shentsize
  file[60] = 1;   // e_shnum
  return file;
}

}  // namespace selfdoc::testing
