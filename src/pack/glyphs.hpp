// The glyph stage: UTF-8 text to what a document stores, code page 437 or UTF-8 (--charset).
//
// Code page 437: each grapheme cluster is composed (NFC, by utf8proc) and its characters stored
// as their glyphs; zero-width ones are dropped; a character without a glyph gets its near form:
// this packer's small table of look-alikes first, then the C library's transliteration (iconv's
// //TRANSLIT under a UTF-8 locale); what has none, control characters among them, becomes "?".
//
// UTF-8: what a document never stores is dropped (control characters, the bidirectional controls
// and marks, and the other zero-width characters, Unicode's default ignorables, but a joiner,
// variation selector or tag inside an emoji sequence), the rest of each cluster composed (NFC).
//
// Auto: as UTF-8, but stored in code page 437 for as long as every character kept has its own
// glyph there (not a look-alike's: ß is no β); the first cluster that has not makes the text
// UTF-8 from there on.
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

enum class Charset {
  Auto,   // code page 437 while every character has its own glyph there, then UTF-8
  Utf8,
  Cp437,  // a character without a glyph as GlyphMode says
};

// What code page 437 stores for a character without a glyph.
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

// What the glyph stage changed: in code page 437 the characters without a glyph, otherwise the
// characters dropped.
struct GlyphReport {
  int nearForms = 0;  // characters stored as their near forms
  int unknown = 0;    // characters stored as "?"
  int controls = 0;        // control characters dropped
  int directionMarks = 0;  // bidirectional controls and marks dropped
  int zeroWidth = 0;       // other zero-width characters dropped
  std::vector<ChangedCharacter> first;  // the first ListedChanges of them, in the input's order
  bool withoutUtf8Locale = false;  // near forms were looked for where there is no UTF-8 locale

  int Changed() const { return nearForms + unknown; }
  int Dropped() const { return controls + directionMarks + zeroWidth; }
};

// The line for standard error after a pack that changed or dropped characters: the counts and
// the first SummarisedChanges places; empty when there were none.
std::string GlyphSummary(const GlyphReport& report, std::string_view name);

// The refusal under --strict: every place, up to ListedChanges of them.
std::string StrictRefusal(const GlyphReport& report, std::string_view name);

// Whether a grapheme cluster ends between the two code points; `state` carries utf8proc's state
// from one pair of a line to the next (0 to start afresh).
bool ClusterBreaks(char32_t before, char32_t after, int32_t& state);

// Converts grapheme clusters to what the document stores, counting what it changes or drops.
class GlyphConverter {
 public:
  GlyphConverter(Charset charset, GlyphMode mode);
  ~GlyphConverter();
  GlyphConverter(const GlyphConverter&) = delete;
  GlyphConverter& operator=(const GlyphConverter&) = delete;

  // Whether what is stored from here on is UTF-8 (else code page 437).
  bool StoresUtf8() const { return utf8_; }
  // Whether the text may yet turn UTF-8: under auto, code page 437 so far.
  bool MayTurnUtf8() const { return charset_ == Charset::Auto && !utf8_; }

  // A text on its own: the UTF-8 `text`, all on one line, its first character at `at`, as it is
  // stored (all of it in code page 437 or, where StoresUtf8() says so after the call, UTF-8).
  // Its tabs become blanks to the next multiple of DefaultTabWidth columns of the result.
  std::string Convert(std::string_view text, InputPosition at);

  // Appends the stored form of one grapheme cluster (UTF-8), which stands at `at`. Under auto, a
  // cluster that code page 437 has no glyphs for makes the text UTF-8: its form is UTF-8.
  void ConvertCluster(std::string_view cluster, InputPosition at, std::string& out);

  // The code page 437 byte that a cluster of this one code point is stored as, where that is its
  // glyph: under auto the code point's own, in code page 437 a look-alike's too (ß for β). None
  // once the text is UTF-8.
  std::optional<uint8_t> SingleGlyph(char32_t codePoint) const;
  // Whether a cluster of this one code point goes into UTF-8 as it is: kept, and composed already.
  bool KeptAsItIs(char32_t codePoint);

  // Whether the UTF-8 `text` would be stored without "?": in code page 437 each of its grapheme
  // clusters as its glyphs or near forms; in UTF-8 and under auto always. Nothing is counted.
  bool HasStoredForm(std::string_view text);

  // The text is converted again from its start, stored as UTF-8: what was counted is forgotten.
  void StartAgainInUtf8();

  const GlyphReport& Report() const { return report_; }

 private:
  // What a cluster (composed) is stored as in code page 437.
  struct Converted {
    std::string form;
    std::optional<char32_t> changed;  // the first character not stored as its glyph
    bool unknown = false;             // the cluster is "?"
  };

  enum class DropKind { Control, DirectionMark, ZeroWidth };
  struct DroppedCharacter {
    DropKind kind;
    int index;  // among the cluster's code points
    char32_t codePoint;
  };
  // A cluster as UTF-8 stores it.
  struct Utf8Form {
    std::string text;  // its characters kept, composed
    std::vector<DroppedCharacter> dropped;
  };

  const Converted& ConvertedCluster(std::string_view cluster);
  Converted ConvertComposed(const std::string& composed);
  std::optional<std::string> NearForm(char32_t codePoint, std::string_view utf8);
  std::optional<std::string> Transliterated(std::string_view utf8);
  void Record(bool unknown, char32_t codePoint, InputPosition at);
  void ConvertKept(std::string_view cluster, InputPosition at, std::string& out);
  const Utf8Form& Utf8FormOf(std::string_view cluster);
  void RecordDropped(const DroppedCharacter& dropped, InputPosition at);

  const Charset charset_;
  GlyphMode mode_;
  bool utf8_;
  GlyphReport report_;
  std::unordered_map<char32_t, Converted> singles_;  // clusters of one character, as converted
  Converted multiple_;  // the last cluster of more characters
  std::unordered_map<char32_t, Utf8Form> utf8Singles_;  // clusters of one character, in UTF-8
  Utf8Form utf8Multiple_;
  static constexpr int8_t Unknown = 0, Kept = 1, NotKept = -1;
  std::vector<int8_t> keptAsItIs_;  // KeptAsItIs of each code point below U+10000
  locale_t locale_ = nullptr;  // the UTF-8 locale of the transliteration
  iconv_t iconv_ = reinterpret_cast<iconv_t>(-1);
};

// The stage: runs of text to stored text, a cluster kept whole across runs of one line. The
// first cluster that makes the text UTF-8 tells the stages after it (StoredSink::UseUtf8).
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
  void AppendGlyph(std::string_view stored, InputPosition at);
  void FlushGlyphs();

  GlyphConverter& converter_;
  StoredSink& out_;
  std::string cluster_;  // the cluster being read, UTF-8
  InputPosition clusterAt_;
  int clusterLength_ = 0;  // its code points
  char32_t lastCodePoint_ = 0;
  int32_t breakState_ = 0;  // utf8proc's state between the code points of a line
  std::string glyphs_;  // one stored character for each character from glyphsAt_, not yet handed on
  int glyphsCount_ = 0;  // those characters
  InputPosition glyphsAt_;
  std::string form_;
};

}  // namespace selfdoc
