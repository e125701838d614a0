#include "pack/commands.hpp"

#include <algorithm>
#include <cctype>

#include "pack/files.hpp"
#include "pack/markdown/markdown_layout.hpp"
#include "pack/pack_error.hpp"
#include "pack/packed_file.hpp"
#include "text/cp437.hpp"
#include "text/limits.hpp"
#include "text/strings.hpp"
#include "text/utf8.hpp"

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

DocLines ReadText(const std::string& path, const TextOptions& options) {
  InputFile input(path, 0);  // read forward only
  TextConverter converter(options, input.Name());
  ReadInLines(input, LongestLinePiece, [&converter](std::string_view piece) { converter.Take(piece); });
  return converter.Finish();
}

// A temporary conversion until the packer's input pipeline gives near forms: each character as
// its glyph, "?" where it has none.
std::string TemporaryGlyphs(std::string_view utf8, SourcePosition) {
  std::string glyphs;
  while (!utf8.empty()) {
    const Utf8Char character = DecodeUtf8(utf8);
    const std::size_t length = character.status == Utf8Char::Status::Valid ? character.length : 1;
    const std::optional<uint8_t> byte =
        character.status == Utf8Char::Status::Valid ? Cp437FromCodePoint(character.codePoint) : std::nullopt;
    glyphs += byte ? static_cast<char>(*byte) : '?';
    utf8.remove_prefix(length);
  }
  return glyphs;
}

DocLines ReadMarkdown(const std::string& path, const PackRequest& request) {
  InputFile input(path, 0);
  std::string text;
  constexpr std::size_t Piece = std::size_t{1} << 16;
  for (std::string piece; !(piece = input.Read(Piece)).empty();) {
    text += piece;
    if (text.size() > LargestMarkdownText) {
      throw PackError(input.Name() + ": more than " + GroupedNumber(static_cast<int>(LargestMarkdownText >> 20)) +
                      " MiB of Markdown, which is laid out whole; split it, or pack it as it stands with --plain");
    }
  }
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  DocLines lines = LayOutMarkdown(text, {request.width, static_cast<int>(request.text.tabWidth)}, TemporaryGlyphs);
  if (lines.size() > limits::MaxLineCount) {
    throw PackError(input.Name() + ": more than " + GroupedNumber(limits::MaxLineCount) + " lines once laid out");
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].size() > limits::MaxLineLength) {
      throw PackError(input.Name() + ": laid-out line " + std::to_string(i + 1) + " is longer than " +
                      GroupedNumber(limits::MaxLineLength) + " characters");
    }
  }
  return lines;
}

}  // namespace

bool IsMarkdownName(std::string_view path) {
  std::string lower(path);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.ends_with(".md") || lower.ends_with(".markdown");
}

void Pack(const PackRequest& request) {
  RefuseToOverwrite(request.output, request.input, "input");
  RefuseToOverwrite(request.output, request.stub, "viewer stub");
  std::string packed = StubImage(request.stub);
  const DocLines lines = request.format == InputFormat::Markdown ? ReadMarkdown(request.input, request)
                                                                 : ReadText(request.input, request.text);
  packed += EncodeDocument(lines, request.bodyAttr, request.barAttr);
  WriteOutput(request.output, packed, ExecutableMode);
}

bool Info(const std::string& file) {
  InputFile input(file, LargestStreamedFile);
  const PackedDocument document = InspectPackedFile(input);
  WriteStandardOutput(FormatInfo(document));
  return document.mismatch.empty();
}

void Extract(const std::string& file, const std::string& output) {
  RefuseToOverwrite(output, file, "packed file");
  InputFile input(file, LargestStreamedFile);
  const PackedDocument document = InspectPackedFile(input);
  if (!document.mismatch.empty()) {
    throw PackError(input.Name() + ": the document does not match its header: " + document.mismatch);
  }
  WriteOutput(output, DocumentAsUtf8(document), TextMode);
}

}  // namespace selfdoc
