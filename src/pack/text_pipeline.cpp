#include "pack/text_pipeline.hpp"

#include "pack/controls.hpp"
#include "pack/decode.hpp"
#include "pack/pack_error.hpp"

namespace selfdoc {
namespace {

constexpr std::size_t ReadSize = std::size_t{1} << 18;

constexpr std::string_view NoUtf8Locale =
    "no UTF-8 locale (C.UTF-8) here: fewer characters than usual have near forms";

}  // namespace

std::vector<std::string> ReadText(InputFile& input, const TextOptions& options, LineSink& out) {
  const std::string& name = input.Name();
  GlyphConverter converter(options.glyphs);
  Lines lines(options.layout, out, name);
  Glyphs glyphs(converter, lines);
  Controls controls(glyphs, name);
  Cp437Lines cp437(lines, name);
  Decoder decoder(options.encoding, IsCp437(options.encoding) ? static_cast<DecodedSink&>(cp437) : controls, name);
  for (std::string piece; !(piece = input.Read(ReadSize)).empty();) decoder.Take(piece);
  decoder.Finish();

  const GlyphReport& report = converter.Report();
  if (options.glyphs == GlyphMode::Strict && report.Changed() > 0) throw PackError(StrictRefusal(report, name));
  std::vector<std::string> notes;
  for (std::string note : {GlyphSummary(report, name), ReachWarning(lines.Reach(), name)}) {
    if (!note.empty()) notes.push_back(std::move(note));
  }
  if (report.withoutUtf8Locale) notes.emplace_back(NoUtf8Locale);
  return notes;
}

}  // namespace selfdoc
