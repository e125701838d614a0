#include "program_file.hpp"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "pack/document_writer.hpp"
#include "tmux_session.hpp"

namespace selfdoc::testing {

namespace {

void WriteProgram(const std::string& path, const std::string& stubFile, const std::vector<std::string>& lines,
                  uint8_t bodyAttr, uint8_t barAttr, TextEncoding encoding = TextEncoding::Cp437) {
  std::ofstream file(path, std::ios::binary);
  file << ReadWholeFile(stubFile) << EncodeDocument(lines, bodyAttr, barAttr, encoding);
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

// The stubs built here for the other Linux targets, and their emulators: the build's list.
struct EmulatedStubFile {
  const char* target;
  const char* file;
  const char* emulator;
};
const std::vector<EmulatedStubFile> EmulatedStubFiles = {
#include "emulated_stubs.inc"
};

}  // namespace

DocLines RepeatedLicence(int lineCount) {
  std::istringstream text(ReadWholeFile(SELFDOC_SOURCE_DIR "/tests/data/gpl-3.0.txt"));
  DocLines licence;
  for (std::string line; std::getline(text, line);) licence.push_back(line);
  DocLines lines;
  for (std::size_t i = 0; lines.size() < static_cast<std::size_t>(lineCount); ++i) lines.push_back(licence[i % licence.size()]);
  return lines;
}

std::string TextOfLines(const DocLines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

std::string EncodeDocument(const DocLines& lines, uint8_t bodyAttr, uint8_t barAttr, TextEncoding encoding) {
  // The document in a string, written as DocumentWriter writes a file.
  struct StringOutput : DocumentOutput {
    void Write(std::string_view bytes) override { text += bytes; }
    void WriteAt(uint64_t offset, std::string_view bytes) override {
      const auto at = static_cast<std::size_t>(offset);
      if (text.size() < at + bytes.size()) text.resize(at + bytes.size());
      text.replace(at, bytes.size(), bytes);
    }
    std::string ReadAt(uint64_t offset, std::size_t count) override {
      return text.substr(std::min(static_cast<std::size_t>(offset), text.size()), count);
    }
    std::string text;
  } output;
  DocumentWriter writer(output, "", bodyAttr, barAttr);
  if (encoding == TextEncoding::Utf8) writer.UseUtf8();
  for (const std::string& line : lines) writer.Line(line);
  writer.Finish();
  return std::move(output.text);
}

// A program's name is quoted here, while CommandOfWord takes its word as it is, because a quoted
// "$0" would not expand.
std::string ViewerStub::Command(const std::string& program) const { return CommandOfWord(ShellQuote(program)); }

std::string ViewerStub::CommandOfWord(const std::string& word) const {
  return launcher.empty() ? word : launcher + " " + word;
}

void PrintTo(const ViewerStub& stub, std::ostream* out) { *out << stub.target << " stub " << stub.file; }

std::vector<ViewerStub> ViewerStubs() {
  std::vector<ViewerStub> stubs = {{.target = "native", .file = SELFDOC_VIEW_BIN}};
  for (const EmulatedStubFile& stub : EmulatedStubFiles) stubs.push_back(EmulatedStub(stub.target, stub.file, stub.emulator));
  return stubs;
}

ViewerStub UnderEmulator(const ViewerStub& stub) {
  if (!stub.launcher.empty()) return stub;
  ViewerStub emulated = EmulatedStub(stub.target, stub.file, SELFDOC_NATIVE_EMULATOR);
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
    // A hyphen is not allowed in a test name: "linux-aarch64" becomes "linux_aarch64".
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

void WriteDocumentProgram(const std::string& path, const std::vector<std::string>& lines,
                          uint8_t bodyAttr, uint8_t barAttr) {
  WriteProgram(path, SELFDOC_VIEW_BIN, lines, bodyAttr, barAttr);
}

void WriteDocumentProgram(const std::string& path, const std::vector<std::string>& lines, const ViewerStub& stub,
                          TextEncoding encoding) {
  WriteProgram(path, stub.file, lines, 0x1E, 0x70, encoding);
}

}  // namespace selfdoc::testing
