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

// What the lines stage does with the lines it is given: a Markdown page comes laid out, its
// lines wrapped already.
LayoutOptions LinesLayout(const TextOptions& options) {
  if (options.markdown) return {.tabWidth = options.tabWidth, .laidOut = true};
  return {.tabWidth = options.tabWidth, .wrapWidth = options.wrapWidth};
}

MarkdownOptions PageLayout(const TextOptions& options) {
  return {.width = options.wrapWidth.value_or(DefaultWrapWidth), .tabWidth = options.tabWidth};
}

// The stages after the decoder, built once from the options, from the last to the first, each
// on the one after it (pack/stages.hpp draws the chain). A new stage is one member here and its
// place in the constructor.
class Chain {
 public:
  Chain(const TextOptions& options, DocumentSink& out, std::string_view name)
      : options_(options), converter_(options.charset, options.glyphs), lines_(LinesLayout(options), out, name) {
    const bool utf8 = options.charset == Charset::Utf8;
    if (utf8) lines_.UseUtf8({1, 1});
    const bool cp437 = IsCp437(options.encoding);
    if (!options.markdown && cp437) {
      first_ = &cp437Lines_.emplace(lines_, name, utf8);  // every byte is a glyph already
      return;
    }
    TextSink& text = options.markdown ? static_cast<TextSink&>(markdown_.emplace(name))
                                      : glyphs_.emplace(converter_, lines_);
    first_ = &controls_.emplace(text, name);
    if (cp437) first_ = &cp437Text_.emplace(*first_);  // the Markdown parser reads UTF-8
  }

  // What the decoder feeds.
  DecodedSink& First() { return *first_; }

  // `bytes` more of the input read: a Markdown text counts them all against its limit, line ends
  // and all, as they are read.
  void CountInput(std::size_t bytes) {
    if (markdown_) markdown_->CountInput(bytes);
  }

  // After the decoder has finished: a Markdown text, read whole, laid out as its page.
  void Finish() {
    if (markdown_) markdown_->LayOut(PageLayout(options_), converter_, lines_);
  }

  const GlyphReport& Report() const { return converter_.Report(); }
  const ReachReport& Reach() const { return lines_.Reach(); }

 private:
  const TextOptions& options_;
  GlyphConverter converter_;
  Lines lines_;
  std::optional<MarkdownText> markdown_;
  std::optional<Glyphs> glyphs_;
  std::optional<Controls> controls_;
  std::optional<Cp437Lines> cp437Lines_;
  std::optional<Cp437AsText> cp437Text_;
  DecodedSink* first_ = nullptr;
};

void ReadAll(InputFile& input, Chain& chain, Decoder& decoder) {
  for (std::string piece; !(piece = input.Read(ReadSize)).empty();) {
    chain.CountInput(piece.size());
    decoder.Take(piece);
  }
  decoder.Finish();
}

}  // namespace

std::vector<std::string> ReadText(InputFile& input, const TextOptions& options, DocumentSink& out) {
  const std::string& name = input.Name();
  Chain chain(options, out, name);
  Decoder decoder(options.encoding, chain.First(), name);
  ReadAll(input, chain, decoder);
  chain.Finish();

  const GlyphReport& report = chain.Report();
  if (options.glyphs == GlyphMode::Strict && report.Changed() > 0) throw PackError(StrictRefusal(report, name));
  std::vector<std::string> notes;
  for (std::string note : {GlyphSummary(report, name), ReachWarning(chain.Reach(), name, options.markdown)}) {
    if (!note.empty()) notes.push_back(std::move(note));
  }
  if (report.withoutUtf8Locale) notes.emplace_back(NoUtf8Locale);
  return notes;
}

}  // namespace selfdoc
