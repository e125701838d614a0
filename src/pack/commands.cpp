#include "pack/commands.hpp"

#include "pack/files.hpp"
#include "pack/pack_error.hpp"
#include "pack/packed_file.hpp"

namespace selfdoc {
namespace {

constexpr mode_t ExecutableMode = 0777;
constexpr mode_t TextMode = 0666;

void RefuseToOverwrite(const std::string& output, const std::string& other, const std::string& role) {
  if (IsSameFile(output, other)) throw PackError(output + ": is the " + role + "; give another output file");
}

std::string ReadStub(const std::string& stub) {
  try {
    return ReadWholeFile(stub);
  } catch (const PackError& error) {
    throw PackError("viewer stub " + std::string(error.what()) + "; give its path with --stub PATH");
  }
}

}  // namespace

void Pack(const PackRequest& request) {
  RefuseToOverwrite(request.output, request.input, "input");
  RefuseToOverwrite(request.output, request.stub, "viewer stub");
  const std::string stub = ReadStub(request.stub);
  const std::string_view image = ProgramImage(stub, request.stub);
  const DocLines lines = ConvertText(ReadWholeFile(request.input), request.text, request.input);
  std::string packed(image);
  packed += EncodeDocument(lines, request.bodyAttr, request.barAttr);
  ReplaceFile(request.output, packed, ExecutableMode);
}

bool Info(const std::string& file) {
  const std::string contents = ReadWholeFile(file);
  const PackedDocument document = InspectPackedFile(contents, file);
  WriteStandardOutput(FormatInfo(document));
  return document.mismatch.empty();
}

void Extract(const std::string& file, const std::string& output) {
  if (!output.empty()) RefuseToOverwrite(output, file, "packed file");
  const std::string contents = ReadWholeFile(file);
  const PackedDocument document = InspectPackedFile(contents, file);
  if (!document.mismatch.empty()) {
    throw PackError(file + ": the document does not match its header: " + document.mismatch);
  }
  const std::string text = DocumentAsUtf8(document);
  if (output.empty()) {
    WriteStandardOutput(text);
  } else {
    ReplaceFile(output, text, TextMode);
  }
}

}  // namespace selfdoc
