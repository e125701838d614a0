#include "pack/text_pipeline.hpp"

#include "pack/controls.hpp"
#include "pack/decode.hpp"
#include "pack/markdown_input.hpp"
#include "pack/pack_error.hpp"

namespace selfdoc {
namespace {

constexpr std::size_t ReadSize = std::size_t{1} << 18;

constexpr std::string_view NoUtf8Locale =
    "no UTF-8 locale (C.UTF-8) here: fewer characters than usual have near forms";

void ReadAll(InputFile& input, Decoder& decoder) {
  for (std::string piece; !(piece = input.Read(ReadSize)).empty();) decoder.Take(piece);
  decoder.Finish();
}

void ReadLines(InputFile& input, const TextOptions& options, GlyphConverter& converter, Lines& lines) {
  const std::string& name = input.Name();
  Glyphs glyphs(converter, lines);
  Controls controls(glyphs, name);
  Cp437Lines cp437(lines, name);
  Decoder decoder(options.encoding, IsCp437(options.encoding) ? static_cast<DecodedSink&>(cp437) : controls, name);
  ReadAll(input, decoder);
}

void ReadMarkdown(InputFile& input, const TextOptions& options, GlyphConverter& converter, Lines& lines) {
  const std::string& name = input.Name();
  MarkdownText markdown(name);
  Controls controls(markdown, name);
  Cp437AsText cp437(controls);
  Decoder decoder(options.encoding, IsCp437(options.encoding) ? static_cast<DecodedSink&>(cp437) : controls, name);
  for (std::string piece; !(piece = input.Read(ReadSize)).empty();) {
    markdown.CountInput(piece.size());
    decoder.Take(piece);
  }
  decoder.Finish();
  MarkdownOptions layout;
  layout.width = *options.markdownWidth;
  layout.tabWidth = options.layout.tabWidth;
  markdown.LayOut(layout, converter, lines);
}

}  // namespace

std::vector<std::string> ReadText(InputFile& input, const TextOptions& options, LineSink& out) {
  const std::string& name = input.Name();
  GlyphConverter converter(options.glyphs);
  LayoutOptions layout = options.layout;
  if (options.markdownWidth) {
    layout.wrapWidth.reset();  // the page is laid out already: its code and tables stay whole
    layout.laidOut = true;
  }
  Lines lines(layout, out, name);
  if (options.markdownWidth) {
    ReadMarkdown(input, options, converter, lines);
  } else {
    ReadLines(input, options, converter, lines);
  }

  const GlyphReport& report = converter.Report();
  if (options.glyphs == GlyphMode::Strict && report.Changed() > 0) throw PackError(StrictRefusal(report, name));
  std::vector<std::string> notes;
  for (std::string note : {GlyphSummary(report, name), ReachWarning(lines.Reach(), name, layout.laidOut)}) {
    if (!note.empty()) notes.push_back(std::move(note));
  }
  if (report.withoutUtf8Locale) notes.emplace_back(NoUtf8Locale);
  return notes;
}

}  // namespace selfdoc
