#include "pack/glyphs.hpp"

#include <utf8proc.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>

#include "base/cp437.hpp"
#include "base/shown_text.hpp"
#include "base/strings.hpp"
#include "base/unicode.hpp"
#include "base/utf8.hpp"
#include "pack/lines.hpp"
#include "pack/messages.hpp"
#include "pack/stored_text.hpp"

namespace selfdoc {
namespace {

const iconv_t NoIconv = reinterpret_cast<iconv_t>(-1);

// The most code points of one cluster that are kept: the marks of a longer one beyond them are
// left out, and the cluster is still one character.
constexpr int LongestCluster = 32;

// Characters that take no room, dropped: zero width space, non-joiner and joiner, word joiner,
// the variation selectors of text and emoji style, a byte order mark inside the text, and the
// marks of writing direction (left-to-right, right-to-left, Arabic letter mark).
constexpr char32_t ZeroWidth[] = {0x200B, 0x200C, 0x200D, 0x2060, 0xFE0E, 0xFE0F, 0xFEFF, 0x200E, 0x200F, 0x061C};

// Characters that look like glyphs of code page 437, as those glyphs' bytes (none from the control
// range, so that a print never sends a control byte): the hyphens, the figure and en dashes and
// the minus sign as '-'; ticks as the root sign; ballot boxes as brackets; a black circle as 'o';
// a curly bracket's extension as '|'; a thick arrow up as '^'; rounded and heavy box corners and
// lines as the single and double ones.
constexpr std::pair<char32_t, std::string_view> LookAlikes[] = {
    {0x2010, "-"},    {0x2011, "-"},    {0x2012, "-"},    {0x2013, "-"},    {0x2212, "-"},
    {0x2713, "\xFB"}, {0x2714, "\xFB"}, {0x2610, "[ ]"},  {0x2611, "[x]"},  {0x2612, "[x]"},
    {0x25CF, "o"},    {0x23AA, "|"},    {0x2B06, "^"},    {0x256D, "\xDA"}, {0x256E, "\xBF"},
    {0x2570, "\xC0"}, {0x256F, "\xD9"}, {0x2501, "\xCD"},
};

bool IsZeroWidth(char32_t codePoint) {
  for (const char32_t zeroWidth : ZeroWidth) {
    if (codePoint == zeroWidth) return true;
  }
  return false;
}

// Cp437FromCodePoint at once for the code points up to the last glyph's, the ones that text
// mostly holds: the stage asks it for every character.
class GlyphLookup {
 public:
  GlyphLookup() {
    for (char32_t codePoint = 0; codePoint < Covered; ++codePoint) {
      const std::optional<uint8_t> glyph = Cp437FromCodePoint(codePoint);
      bytes_[codePoint] = glyph ? static_cast<int16_t>(*glyph) : NoGlyph;
    }
  }
  std::optional<uint8_t> operator()(char32_t codePoint) const {
    if (codePoint >= Covered) return Cp437FromCodePoint(codePoint);
    if (bytes_[codePoint] == NoGlyph) return std::nullopt;
    return static_cast<uint8_t>(bytes_[codePoint]);
  }

 private:
  static constexpr char32_t Covered = 0x2670;  // past U+266B, the last glyph's code point
  static constexpr int16_t NoGlyph = -1;
  std::array<int16_t, Covered> bytes_;
};

std::optional<uint8_t> GlyphOf(char32_t codePoint) {
  static const GlyphLookup lookup;
  return lookup(codePoint);
}

// The glyph that is the code point's own, not a look-alike's (ß for β, µ for μ), nor the tab's
// byte: ○ is 0x09, which text turned UTF-8 keeps as the tab that --tab 0 stored.
std::optional<uint8_t> OwnGlyphOf(char32_t codePoint) {
  const std::optional<uint8_t> glyph = GlyphOf(codePoint);
  if (!glyph || *glyph == '\t' || GlyphCodePoint(*glyph) != codePoint) return std::nullopt;
  return glyph;
}

bool IsPrintableAscii(unsigned char byte) { return byte >= 0x20 && byte < 0x7F; }

// How many bytes from `at` on are printable ASCII, eight at a time where it can.
std::size_t PrintableAsciiRun(std::string_view text, std::size_t at) {
  const std::size_t start = at;
  for (; at + 8 <= text.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    // Some byte is below 0x20 or above 0x7E (0x7F is DEL, a control).
    if ((((word - 0x2020202020202020u) | word | (word + 0x0101010101010101u)) & 0x8080808080808080u) != 0) break;
  }
  while (at < text.size() && IsPrintableAscii(static_cast<unsigned char>(text[at]))) ++at;
  return at - start;
}

// A letter of several marks, such as ế, as the first of those letters with one of them that has a
// glyph (ê): its base composed with each of its marks in their canonical order.
std::optional<uint8_t> WithOneOfItsMarks(char32_t codePoint) {
  constexpr int MostDecomposed = 8;
  utf8proc_int32_t decomposed[MostDecomposed];
  const utf8proc_ssize_t length = utf8proc_decompose_char(static_cast<utf8proc_int32_t>(codePoint), decomposed,
                                                          MostDecomposed, UTF8PROC_DECOMPOSE, nullptr);
  if (length < 3 || length > MostDecomposed) return std::nullopt;
  for (utf8proc_ssize_t mark = 1; mark < length; ++mark) {
    utf8proc_int32_t pair[2] = {decomposed[0], decomposed[mark]};
    if (utf8proc_normalize_utf32(pair, 2, static_cast<utf8proc_option_t>(UTF8PROC_COMPOSE | UTF8PROC_STABLE)) != 1) continue;
    if (const std::optional<uint8_t> glyph = Cp437FromCodePoint(static_cast<char32_t>(pair[0]))) return glyph;
  }
  return std::nullopt;
}

// The cluster in Normalization Form C: its combining marks composed with their base.
std::string Composed(std::string_view cluster) {
  utf8proc_uint8_t* composed = nullptr;
  const utf8proc_ssize_t length =
      utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(cluster.data()), static_cast<utf8proc_ssize_t>(cluster.size()),
                   &composed, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  if (length < 0) return std::string(cluster);
  std::string text(reinterpret_cast<const char*>(composed), static_cast<std::size_t>(length));
  std::free(composed);
  return text;
}

// A UTF-8 locale for the transliteration, whose tables follow LC_CTYPE: C.UTF-8, or else the
// user's own where it is UTF-8; null where there is none.
locale_t Utf8Locale() {
  if (const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr)) return utf8;
  const locale_t own = newlocale(LC_CTYPE_MASK, "", nullptr);
  if (own && std::strcmp(nl_langinfo_l(CODESET, own), "UTF-8") == 0) return own;
  if (own) freelocale(own);
  return nullptr;
}

// The thread's locale set to `locale` for as long as the object lives (none: left as it is).
class LocaleInUse {
 public:
  explicit LocaleInUse(locale_t locale) : previous_(locale ? uselocale(locale) : nullptr) {}
  ~LocaleInUse() {
    if (previous_) uselocale(previous_);
  }
  LocaleInUse(const LocaleInUse&) = delete;
  LocaleInUse& operator=(const LocaleInUse&) = delete;

 private:
  locale_t previous_;
};

// "LINE:COLUMN U+XXXX" of the first `most` changed characters.
std::vector<std::string> Places(const GlyphReport& report, int most) {
  std::vector<std::string> places;
  for (const ChangedCharacter& changed : report.first) {
    if (static_cast<int>(places.size()) == most) break;
    places.push_back(PositionText(changed.at) + " " + CodePointText(changed.codePoint));
  }
  return places;
}

std::string WithoutGlyph(const GlyphReport& report, std::string_view name) {
  return std::string(name) + ": " + Counted(report.Changed(), "character") + " without a code page 437 glyph: ";
}

// The first SummarisedChanges places of `count` characters, "..." for more.
std::string SummarisedPlaces(const GlyphReport& report, int count) {
  std::string places;
  for (const std::string& place : Places(report, SummarisedChanges)) places += (places.empty() ? "" : ", ") + place;
  if (count > SummarisedChanges) places += ", ...";
  return places;
}

// "1 control character, 2 zero-width characters": the kinds dropped.
std::string DroppedKinds(const GlyphReport& report) {
  std::vector<std::string> kinds;
  if (report.controls > 0) kinds.push_back(Counted(report.controls, "control character"));
  if (report.directionMarks > 0) kinds.push_back(Counted(report.directionMarks, "direction mark"));
  if (report.zeroWidth > 0) kinds.push_back(Counted(report.zeroWidth, "zero-width character"));
  std::string text;
  for (const std::string& kind : kinds) text += (text.empty() ? "" : ", ") + kind;
  return text;
}

// Of the zero-width characters, those that set the direction of the text: the bidirectional
// controls (embeddings, overrides, isolates) and marks (U+200E, U+200F, U+061C).
bool IsDirectionMark(const utf8proc_property_t& property) {
  return property.category == UTF8PROC_CATEGORY_CF && property.bidi_class != UTF8PROC_BIDI_CLASS_BN;
}

const utf8proc_property_t& PropertyOf(char32_t codePoint) {
  return *utf8proc_get_property(static_cast<utf8proc_int32_t>(codePoint));
}

bool IsPictograph(char32_t codePoint) {
  return PropertyOf(codePoint).boundclass == UTF8PROC_BOUNDCLASS_EXTENDED_PICTOGRAPHIC;
}

// Whether the zero-width character at `index` of a cluster's code points belongs to an emoji
// sequence: a joiner between two emoji, a variation selector after an emoji or a keycap's digit,
// a tag of a flag.
bool InEmojiSequence(const std::vector<char32_t>& codePoints, std::size_t index) {
  constexpr char32_t TextPresentation = 0xFE0E;
  constexpr char32_t EnclosingKeycap = 0x20E3;
  constexpr std::u32string_view KeycapBases = U"#*0123456789";
  constexpr char32_t FirstTag = 0xE0020, LastTag = 0xE007F;
  const char32_t codePoint = codePoints[index];
  const bool startsWithEmoji = IsPictograph(codePoints.front());
  const char32_t after = index + 1 < codePoints.size() ? codePoints[index + 1] : 0;
  if (codePoint == ZeroWidthJoiner) return startsWithEmoji && IsPictograph(after);
  if (codePoint == EmojiPresentation || codePoint == TextPresentation) {
    if (index == 0) return false;
    const char32_t before = codePoints[index - 1];
    return IsPictograph(before) || (KeycapBases.find(before) != std::u32string_view::npos && after == EnclosingKeycap);
  }
  return startsWithEmoji && codePoint >= FirstTag && codePoint <= LastTag;
}

// The code points of a UTF-8 text.
std::vector<char32_t> CodePointsOf(std::string_view utf8) {
  std::vector<char32_t> codePoints;
  for (std::size_t at = 0; at < utf8.size();) {
    const Utf8Char character = DecodeUtf8(utf8.substr(at));
    codePoints.push_back(character.codePoint);
    at += character.length;
  }
  return codePoints;
}

// The code page 437 glyphs of a UTF-8 text, or nothing where one of its characters has no glyph
// of its own.
std::optional<std::string> Cp437Glyphs(std::string_view utf8) {
  std::string glyphs;
  for (const char32_t codePoint : CodePointsOf(utf8)) {
    const std::optional<uint8_t> glyph = OwnGlyphOf(codePoint);
    if (!glyph) return std::nullopt;
    glyphs.push_back(static_cast<char>(*glyph));
  }
  return glyphs;
}

// A text of one line as a StoredSink receives it, its tabs expanded.
struct StoredText : StoredSink {
  explicit StoredText(bool inUtf8) : utf8(inUtf8) {}
  void AppendText(std::string_view stored, InputPosition) override { text += stored; }
  void AppendForm(std::string_view stored, InputPosition) override { text += stored; }
  void AppendTab(InputPosition) override {
    const int columns = utf8 ? TextColumns(text) : static_cast<int>(text.size());
    text.append(static_cast<std::size_t>(DefaultTabWidth - columns % DefaultTabWidth), ' ');
  }
  void EndLine(InputPosition) override {}
  void UseUtf8(InputPosition) override {
    text = Cp437AsUtf8(text);
    utf8 = true;
  }
  bool utf8;
  std::string text;
};

}  // namespace

std::string GlyphSummary(const GlyphReport& report, std::string_view name) {
  if (report.Changed() > 0) {
    return WithoutGlyph(report, name) + GroupedNumber(report.nearForms) + " stored as near forms, " +
           GroupedNumber(report.unknown) + " as \"?\" (" + SummarisedPlaces(report, report.Changed()) + ")";
  }
  if (report.Dropped() == 0) return "";
  return std::string(name) + ": " + Counted(report.Dropped(), "character") + " not stored: " + DroppedKinds(report) +
         " (" + SummarisedPlaces(report, report.Dropped()) + ")";
}

std::string StrictRefusal(const GlyphReport& report, std::string_view name) {
  return WithoutGlyph(report, name) + ListWithMore(Places(report, ListedChanges), report.Changed()) +
         "; without --strict they are stored as UTF-8, or with --charset cp437 as near forms or \"?\"";
}

// Below U+0300 no character joins the one before it, nor the one after it (but CR to LF, which
// never meet here), so utf8proc is asked only above.
bool ClusterBreaks(char32_t before, char32_t after, int32_t& state) {
  constexpr char32_t FirstCombiningMark = 0x300;
  if (before < FirstCombiningMark && after < FirstCombiningMark) {
    state = 0;
    return true;
  }
  return utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(before), static_cast<utf8proc_int32_t>(after),
                                          &state);
}

// ---- GlyphConverter ----

GlyphConverter::GlyphConverter(Charset charset, GlyphMode mode)
    : charset_(charset), mode_(mode), utf8_(charset == Charset::Utf8) {}

GlyphConverter::~GlyphConverter() {
  if (iconv_ != NoIconv) iconv_close(iconv_);
  if (locale_) freelocale(locale_);
}

std::string GlyphConverter::Convert(std::string_view text, InputPosition at) {
  StoredText stored(utf8_);
  Glyphs glyphs(*this, stored);
  glyphs.Text(text, at);
  glyphs.Flush();
  return std::move(stored.text);
}

void GlyphConverter::ConvertCluster(std::string_view cluster, InputPosition at, std::string& out) {
  if (charset_ != Charset::Cp437) return ConvertKept(cluster, at, out);
  const Converted& converted = ConvertedCluster(cluster);
  out += converted.form;
  if (converted.changed) Record(converted.unknown, *converted.changed, at);
}

std::optional<uint8_t> GlyphConverter::SingleGlyph(char32_t codePoint) const {
  if (utf8_) return std::nullopt;
  return charset_ == Charset::Cp437 ? GlyphOf(codePoint) : OwnGlyphOf(codePoint);
}

// Asked for nearly every character of a text in another script: the answers for the Basic
// Multilingual Plane are kept in a table.
bool GlyphConverter::KeptAsItIs(char32_t codePoint) {
  constexpr char32_t Tabled = 0x10000;
  const auto lookUp = [this, codePoint] {
    std::string utf8;
    AppendUtf8(utf8, codePoint);
    const Utf8Form& form = Utf8FormOf(utf8);
    return form.dropped.empty() && form.text == utf8;
  };
  if (codePoint >= Tabled) return lookUp();
  if (keptAsItIs_.empty()) keptAsItIs_.resize(Tabled, Unknown);
  int8_t& kept = keptAsItIs_[codePoint];
  if (kept == Unknown) kept = lookUp() ? Kept : NotKept;
  return kept == Kept;
}

void GlyphConverter::StartAgainInUtf8() {
  utf8_ = true;
  report_ = {};
}

bool GlyphConverter::HasStoredForm(std::string_view text) {
  if (charset_ != Charset::Cp437) return true;
  int32_t state = 0;
  char32_t before = 0;
  std::size_t start = 0;  // of the cluster being read
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Char character = DecodeUtf8(text.substr(at));
    if (at > start && ClusterBreaks(before, character.codePoint, state)) {
      if (ConvertedCluster(text.substr(start, at - start)).unknown) return false;
      start = at;
    }
    before = character.codePoint;
    at += character.length;
  }
  return start == text.size() || !ConvertedCluster(text.substr(start)).unknown;
}

// A cluster of one character converts as every other of that character: kept once converted.
const GlyphConverter::Converted& GlyphConverter::ConvertedCluster(std::string_view cluster) {
  const Utf8Char first = DecodeUtf8(cluster);
  if (first.length != cluster.size()) return multiple_ = ConvertComposed(Composed(cluster));
  const auto [single, isNew] = singles_.try_emplace(first.codePoint);
  if (isNew) single->second = ConvertComposed(Composed(cluster));
  return single->second;
}

// A cluster whose characters all have glyphs (zero-width ones aside) is stored as they are.
// Otherwise: under --replace and --strict it is "?"; with near forms, a first character without
// one makes the cluster "?", and the later ones (marks) are stored as their near forms or dropped.
GlyphConverter::Converted GlyphConverter::ConvertComposed(const std::string& composed) {
  Converted converted;
  for (std::string_view rest = composed; !rest.empty();) {
    const Utf8Char character = DecodeUtf8(rest);
    const std::string_view utf8 = rest.substr(0, character.length);
    const bool first = rest.size() == composed.size();
    rest.remove_prefix(character.length);
    const char32_t codePoint = character.codePoint;
    if (const std::optional<uint8_t> glyph = GlyphOf(codePoint)) {
      converted.form.push_back(static_cast<char>(*glyph));
      continue;
    }
    if (IsZeroWidth(codePoint)) continue;
    if (!converted.changed) converted.changed = codePoint;
    const std::optional<std::string> form = NearForm(codePoint, utf8);
    if (form) {
      converted.form += *form;
    } else if (first) {
      converted.unknown = true;
      break;
    }
  }
  if (converted.changed && (converted.unknown || mode_ != GlyphMode::NearForms)) {
    converted.form = "?";
    converted.unknown = true;
  }
  return converted;
}

std::optional<std::string> GlyphConverter::NearForm(char32_t codePoint, std::string_view utf8) {
  if (mode_ != GlyphMode::NearForms || IsControl(codePoint)) return std::nullopt;
  for (const auto& [lookAlike, form] : LookAlikes) {
    if (codePoint == lookAlike) return std::string(form);
  }
  if (const std::optional<uint8_t> glyph = WithOneOfItsMarks(codePoint)) return std::string(1, static_cast<char>(*glyph));
  return Transliterated(utf8);
}

// iconv's transliteration of one character to code page 437: what it gives, unless that is "?",
// which stands for no near form, or holds a control.
std::optional<std::string> GlyphConverter::Transliterated(std::string_view utf8) {
  if (iconv_ == NoIconv) {
    locale_ = Utf8Locale();
    report_.withoutUtf8Locale = locale_ == nullptr;
    iconv_ = iconv_open("CP437//TRANSLIT", "UTF-8");
    if (iconv_ == NoIconv) return std::nullopt;
  }
  const LocaleInUse inUse(locale_);
  std::string in(utf8);
  char out[64];
  char* inAt = in.data();
  char* outAt = out;
  std::size_t inLeft = in.size(), outLeft = sizeof out;
  const bool converted = iconv(iconv_, &inAt, &inLeft, &outAt, &outLeft) != static_cast<std::size_t>(-1);
  iconv(iconv_, nullptr, nullptr, nullptr, nullptr);  // the next character starts afresh
  const std::string form(out, static_cast<std::size_t>(outAt - out));
  if (!converted || form == "?") return std::nullopt;
  for (const char byte : form) {
    if (IsControl(static_cast<unsigned char>(byte))) return std::nullopt;
  }
  return form;
}

void GlyphConverter::Record(bool unknown, char32_t codePoint, InputPosition at) {
  ++(unknown ? report_.unknown : report_.nearForms);
  if (static_cast<int>(report_.first.size()) < ListedChanges) report_.first.push_back({at, codePoint});
}

// Under auto and UTF-8: the cluster without what a document never holds; under auto, while the
// text is code page 437 still, as the glyphs of what is left where they are its own, else (and
// from here on) as UTF-8.
void GlyphConverter::ConvertKept(std::string_view cluster, InputPosition at, std::string& out) {
  const Utf8Form& form = Utf8FormOf(cluster);
  for (const DroppedCharacter& dropped : form.dropped) RecordDropped(dropped, at);
  if (!utf8_) {
    if (const std::optional<std::string> glyphs = Cp437Glyphs(form.text)) {
      out += *glyphs;
      return;
    }
    utf8_ = true;
  }
  out += form.text;
}

// A cluster of one character converts as every other of that character: kept once converted.
const GlyphConverter::Utf8Form& GlyphConverter::Utf8FormOf(std::string_view cluster) {
  const auto convert = [](std::string_view text) {
    Utf8Form form;
    const std::vector<char32_t> codePoints = CodePointsOf(text);
    std::string kept;
    for (std::size_t index = 0; index < codePoints.size(); ++index) {
      const char32_t codePoint = codePoints[index];
      const utf8proc_property_t& property = PropertyOf(codePoint);
      std::optional<DropKind> drop;
      if (IsControl(codePoint)) {
        drop = DropKind::Control;
      } else if (property.ignorable && IsDirectionMark(property)) {
        drop = DropKind::DirectionMark;
      } else if (property.ignorable && !InEmojiSequence(codePoints, index)) {
        drop = DropKind::ZeroWidth;
      }
      if (drop) {
        form.dropped.push_back({*drop, static_cast<int>(index), codePoint});
      } else {
        AppendUtf8(kept, codePoint);
      }
    }
    form.text = Composed(kept);
    return form;
  };
  const Utf8Char first = DecodeUtf8(cluster);
  if (first.length != cluster.size()) return utf8Multiple_ = convert(cluster);
  const auto [single, isNew] = utf8Singles_.try_emplace(first.codePoint);
  if (isNew) single->second = convert(cluster);
  return single->second;
}

void GlyphConverter::RecordDropped(const DroppedCharacter& dropped, InputPosition at) {
  switch (dropped.kind) {
    case DropKind::Control: ++report_.controls; break;
    case DropKind::DirectionMark: ++report_.directionMarks; break;
    case DropKind::ZeroWidth: ++report_.zeroWidth; break;
  }
  if (static_cast<int>(report_.first.size()) < ListedChanges) {
    report_.first.push_back({{at.line, at.column + dropped.index}, dropped.codePoint});
  }
}

// ---- Glyphs ----

Glyphs::Glyphs(GlyphConverter& converter, StoredSink& out) : converter_(converter), out_(out) {}

void Glyphs::Text(std::string_view utf8, InputPosition at) {
  std::size_t offset = 0;
  while (offset < utf8.size()) {
    // Printable ASCII goes on as it is: no two of its characters make one cluster. The last
    // of a run starts a cluster, as a combining mark may follow it.
    const bool clusterIsAscii =
        cluster_.empty() || (cluster_.size() == 1 && IsPrintableAscii(static_cast<unsigned char>(cluster_[0])));
    if (clusterIsAscii) {
      const std::size_t run = PrintableAsciiRun(utf8, offset);
      if (run > 1) {
        FlushCluster();
        FlushGlyphs();
        out_.AppendText(utf8.substr(offset, run - 1), at);
        offset += run - 1;
        at.column += static_cast<int>(run - 1);
        breakState_ = 0;
      }
    }
    const Utf8Char character = DecodeUtf8(utf8.substr(offset));
    TakeCharacter(utf8.substr(offset, character.length), character.codePoint, at);
    offset += character.length;
    ++at.column;
  }
}

void Glyphs::EndLine(InputPosition at) {
  Flush();
  out_.EndLine(at);
  breakState_ = 0;
}

void Glyphs::Flush() {
  FlushCluster();
  FlushGlyphs();
}

void Glyphs::TakeCharacter(std::string_view utf8, char32_t codePoint, InputPosition at) {
  if (!cluster_.empty() && ClusterBreaks(lastCodePoint_, codePoint, breakState_)) FlushCluster();
  if (cluster_.empty()) clusterAt_ = at;
  lastCodePoint_ = codePoint;
  if (clusterLength_ == LongestCluster) return;  // a mark beyond them is one more of the same cluster
  cluster_ += utf8;
  ++clusterLength_;
}

// A cluster of one character is stored as its glyph, or in UTF-8 as it is, where it can be.
void Glyphs::FlushCluster() {
  if (cluster_.empty()) return;
  const bool single = clusterLength_ == 1;
  const bool utf8 = converter_.StoresUtf8();
  const std::optional<uint8_t> glyph = single ? converter_.SingleGlyph(lastCodePoint_) : std::nullopt;
  if (lastCodePoint_ == '\t') {  // always a cluster of its own
    FlushGlyphs();
    out_.AppendTab(clusterAt_);
  } else if (glyph) {
    const char byte = static_cast<char>(*glyph);
    AppendGlyph(std::string_view(&byte, 1), clusterAt_);
  } else if (single && utf8 && converter_.KeptAsItIs(lastCodePoint_)) {
    AppendGlyph(cluster_, clusterAt_);
  } else {
    form_.clear();
    converter_.ConvertCluster(cluster_, clusterAt_, form_);
    FlushGlyphs();
    if (!utf8 && converter_.StoresUtf8()) out_.UseUtf8(clusterAt_);
    out_.AppendForm(form_, clusterAt_);
  }
  cluster_.clear();
  clusterLength_ = 0;
}

void Glyphs::AppendGlyph(std::string_view stored, InputPosition at) {
  const bool follows = at.line == glyphsAt_.line && at.column == glyphsAt_.column + glyphsCount_;
  if (!follows) FlushGlyphs();
  if (glyphs_.empty()) glyphsAt_ = at;
  glyphs_ += stored;
  ++glyphsCount_;
}

void Glyphs::FlushGlyphs() {
  if (glyphs_.empty()) return;
  out_.AppendText(glyphs_, glyphsAt_);
  glyphs_.clear();
  glyphsCount_ = 0;
}

}  // namespace selfdoc
