// The glyph stage: UTF-8 text to the code page 437 bytes a document stores. Each grapheme cluster
// is composed (NFC, by utf8proc) and its characters stored as their glyphs; zero-width ones are
// dropped; a character without a glyph gets its near form: this packer's small table of
// look-alikes first, then the C library's transliteration (iconv's //TRANSLIT under a UTF-8
// locale); what has none, control characters among them, becomes "?".
#pragma once

#include <iconv.h>
#include <locale.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pack/stages.hpp"

namespace selfdoc {

enum class GlyphMode {
  NearForms,  // near forms, or "?"
  Replace,    // "?" for every character without a glyph
  Strict,     // every character without a glyph is listed, and the text refused
};

// The most changed characters a report keeps the place of, for the --strict refusal.
constexpr int ListedChanges = 20;
// How many of them the summary after a pack names.
constexpr int SummarisedChanges = 5;

// A character that was not stored as its own glyph.
struct ChangedCharacter {
  InputPosition at;
  char32_t codePoint;
  friend bool operator==(const ChangedCharacter&, const ChangedCharacter&) = default;
};

// What the glyph stage changed.
struct GlyphReport {
  int nearForms = 0;  // characters stored as their near forms
  int unknown = 0;    // characters stored as "?"
  std::vector<ChangedCharacter> first;  // the first ListedChanges of both, in the input's order
  bool withoutUtf8Locale = false;  // near forms were looked for where there is no UTF-8 locale

  int Changed() const { return nearForms + unknown; }
};

// The line for standard error after a pack that changed characters: the counts and the first
// SummarisedChanges places; empty when nothing was changed.
std::string GlyphSummary(const GlyphReport& report, std::string_view name);

// The refusal under --strict: every place, up to ListedChanges of them.
std::string StrictRefusal(const GlyphReport& report, std::string_view name);

// Whether a grapheme cluster ends between the two code points; `state` carries utf8proc's state
// from one pair of a line to the next (0 to start afresh).
bool ClusterBreaks(char32_t before, char32_t after, int32_t& state);

// Converts grapheme clusters to code page 437, counting what it changes.
class GlyphConverter {
 public:
  explicit GlyphConverter(GlyphMode mode);
  ~GlyphConverter();
  GlyphConverter(const GlyphConverter&) = delete;
  GlyphConverter& operator=(const GlyphConverter&) = delete;

  // A text on its own: the UTF-8 `text`, all on one line, its first character at `at`. Its tabs
  // become blanks to the next multiple of DefaultTabWidth columns of the result.
  std::string Convert(std::string_view text, InputPosition at);

  // Appends the code page 437 form of one grapheme cluster (UTF-8), which stands at `at`.
  void ConvertCluster(std::string_view cluster, InputPosition at, std::string& out);

  // Whether the UTF-8 `text` would be stored without "?": each of its grapheme clusters as its
  // glyphs or near forms. Nothing is counted.
  bool HasStoredForm(std::string_view text);

  const GlyphReport& Report() const { return report_; }

 private:
  // What a cluster (composed) is stored as.
  struct Converted {
    std::string form;
    std::optional<char32_t> changed;  // the first character not stored as its glyph
    bool unknown = false;             // the cluster is "?"
  };

  const Converted& ConvertedCluster(std::string_view cluster);
  Converted ConvertComposed(const std::string& composed);
  std::optional<std::string> NearForm(char32_t codePoint, std::string_view utf8);
  std::optional<std::string> Transliterated(std::string_view utf8);
  void Record(bool unknown, char32_t codePoint, InputPosition at);

  GlyphMode mode_;
  GlyphReport report_;
  std::unordered_map<char32_t, Converted> singles_;  // clusters of one character, as converted
  Converted multiple_;  // the last cluster of more characters
  locale_t locale_ = nullptr;  // the UTF-8 locale of the transliteration
  iconv_t iconv_ = reinterpret_cast<iconv_t>(-1);
};

// The stage: runs of text to stored bytes, a cluster kept whole across runs of one line.
class Glyphs : public TextSink {
 public:
  Glyphs(GlyphConverter& converter, StoredSink& out);

  void Text(std::string_view utf8, InputPosition at) override;
  void EndLine(InputPosition at) override;
  // The last cluster goes on: the text has ended.
  void Flush();

 private:
  void TakeCharacter(std::string_view utf8, char32_t codePoint, InputPosition at);
  void FlushCluster();
  void AppendGlyph(char byte, InputPosition at);
  void FlushGlyphs();

  GlyphConverter& converter_;
  StoredSink& out_;
  std::string cluster_;  // the cluster being read, UTF-8
  InputPosition clusterAt_;
  int clusterLength_ = 0;  // its code points
  char32_t lastCodePoint_ = 0;
  int32_t breakState_ = 0;  // utf8proc's state between the code points of a line
  std::string glyphs_;  // one stored byte for each character from glyphsAt_, not yet handed on
  InputPosition glyphsAt_;
  std::string form_;
};

}  // namespace selfdoc
