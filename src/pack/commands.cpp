#include "pack/commands.hpp"

#include <filesystem>
#include <optional>
#include <string_view>

#include "pack/document_writer.hpp"
#include "pack/files.hpp"
#include "pack/pack_error.hpp"
#include "pack/image_end.hpp"
#include "pack/inspect.hpp"
#include "base/document_text.hpp"

namespace selfdoc {
namespace {

constexpr mode_t ExecutableMode = 0777;
constexpr mode_t TextMode = 0666;

bool IsStandardStream(const std::string& name) { return name == StandardStream; }

void RefuseToOverwrite(const std::string& output, const std::string& other, const std::string& role) {
  if (IsStandardStream(output) || IsStandardStream(other)) return;
  if (IsSameFile(output, other)) throw PackError(output + ": is the " + role + "; give another output file");
}

// The program image of the stub; every failure names it as the viewer stub.
std::string StubImage(const std::string& path) {
  std::optional<InputFile> stub;
  try {
    stub.emplace(path, LargestStreamedImage);
  } catch (const PackError& error) {
    throw PackError("viewer stub " + std::string(error.what()) + "; give its path with --stub PATH");
  }
  try {
    return ReadProgramImage(*stub);
  } catch (const PackError& error) {
    throw PackError("viewer stub " + std::string(error.what()));
  }
}

}  // namespace

std::string DefaultOutputName(const std::string& input, std::string_view image) {
  const std::string stem = std::filesystem::path(input).stem().string();
  if (stem.empty() || stem == "." || stem == "..") {
    throw PackError(input + ": no file name to name the document after; give -o OUTPUT");
  }
  return "./" + stem + (image.starts_with("MZ") ? ".exe" : "");
}

std::vector<std::string> Pack(const PackRequest& request) {
  const std::string image = StubImage(request.stub);
  const bool named = !request.output.empty();
  const std::string outputName = named ? request.output : DefaultOutputName(request.input, image);
  RefuseToOverwrite(outputName, request.input, "input");
  RefuseToOverwrite(outputName, request.stub, "viewer stub");
  InputFile input(request.input, 0);  // read forward only
  OutputFile output(outputName, ExecutableMode, named ? ExistingFile::Replace : ExistingFile::Refuse);
  DocumentWriter writer(output, image, request.bodyAttr, request.barAttr);
  std::vector<std::string> notes = ReadText(input, request.text, writer);
  writer.Finish();
  output.Commit();
  if (!named) notes.push_back("made " + outputName);
  return notes;
}

bool Info(const std::string& file) {
  InputFile input(file, LargestStreamedHeaders);
  const PackedDocument document = InspectPackedFile(input);
  WriteStandardOutput(FormatInfo(document));
  return document.mismatch.empty();
}

// The text is written as the data goes by, and put in place only once all of it has matched its
// header. The output is made with the first piece of data: after the headers have been read.
void Extract(const std::string& file, const std::string& output) {
  RefuseToOverwrite(output, file, "packed file");
  InputFile input(file, LargestStreamedHeaders);
  std::optional<OutputFile> text;
  const auto opened = [&]() -> OutputFile& {
    if (!text) text.emplace(output, TextMode);
    return *text;
  };
  const PackedDocument document =
      InspectPackedFile(input, [&](std::string_view piece, TextEncoding encoding) {
        opened().Write(DocumentText(piece, encoding, true));
      });
  if (!document.mismatch.empty()) {
    throw PackError(input.Name() + ": the document does not match its header: " + document.mismatch);
  }
  opened().Commit();
}

}  // namespace selfdoc
