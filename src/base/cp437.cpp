#include "base/cp437.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "base/utf8.hpp"

namespace selfdoc {

namespace {

// The glyph of every byte. Printable ASCII is filled in by GlyphTable below.
constexpr std::array<char16_t, 32> ControlPictures = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00-07
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08-0F
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10-17
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18-1F
};
constexpr char16_t House = 0x2302;  // 7F
constexpr std::array<char16_t, 128> UpperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80-87
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88-8F
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90-97
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98-9F
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0-A7
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8-AF
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0-B7
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8-BF
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0-C7
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8-CF
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0-D7
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8-DF
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0-E7
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8-EF
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0-F7
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8-FF
};

constexpr char32_t GlyphOf(int byte) {
  if (byte < 0x20) return ControlPictures[byte];
  if (byte < 0x7F) return static_cast<char32_t>(byte);
  if (byte == 0x7F) return House;
  return UpperHalf[byte - 0x80];
}

constexpr std::array<char32_t, 256> GlyphTable() {
  std::array<char32_t, 256> table{};
  for (int byte = 0; byte < 256; ++byte) table[byte] = GlyphOf(byte);
  return table;
}
constexpr std::array<char32_t, 256> Glyphs = GlyphTable();

// Every glyph is in the Basic Multilingual Plane, so three bytes of UTF-8 suffice.
constexpr std::array<Utf8Bytes, 256> Utf8Table() {
  std::array<Utf8Bytes, 256> table{};
  for (int byte = 0; byte < 256; ++byte) table[byte] = EncodeUtf8(Glyphs[byte]);
  return table;
}
constexpr std::array<Utf8Bytes, 256> Utf8Glyphs = Utf8Table();

// Stand-ins for the control pictures, 0x7F and the upper half; 0x20-0x7E stand for themselves.
constexpr char ControlStandIns[] = " oOv+***#oOoodd*><|!PS_|^v><L-^v";
constexpr char HouseStandIn = '^';
constexpr char UpperStandIns[] =
    "CueaaaaceeeiiiAA"  // 80-8F
    "EaAooouuyOUcLYPf"  // 90-9F
    "aiounNao?--%%!<>"  // A0-AF
    ":##|++++++|+++++"  // B0-BF
    "++++-++++++++=++"  // C0-CF
    "+++++++++++#####"  // D0-DF
    "aBGnEoutOOOd8oen"  // E0-EF
    "=+><||/~o..vn2# ";  // F0-FF
static_assert(sizeof(ControlStandIns) == 33 && sizeof(UpperStandIns) == 129);

// Code points users type for a glyph that code page 437 shows under another code point.
constexpr std::pair<char32_t, uint8_t> TypedAlternates[] = {
    {0x03B2, 0xE1},  // β, for the sharp s that doubles as beta
    {0x03BC, 0xE6},  // μ, the Greek letter, for the micro sign
    {0x2211, 0xE4},  // ∑, the n-ary sum, for Σ
    {0x2126, 0xEA},  // Ω, the ohm sign
    {0x03D5, 0xED},  // ϕ, the phi symbol
    {0x2205, 0xED},  // ∅, the empty set
    {0x2208, 0xEE},  // ∈, element of, for ε
    {0x25B6, 0x10},  // ▶, the other black right-pointing triangle
    {0x25C0, 0x11},  // ◀, the other black left-pointing triangle
};

// The glyphs of bytes 01-1F, 7F and 80-FF, and the alternates, sorted by code point for a binary
// search. Printable ASCII is handled before the search.
constexpr std::size_t ReverseCount = 31 + 1 + 128 + std::size(TypedAlternates);

constexpr std::array<std::pair<char32_t, uint8_t>, ReverseCount> ReverseTable() {
  std::array<std::pair<char32_t, uint8_t>, ReverseCount> table{};
  std::size_t next = 0;
  for (int byte = 1; byte < 256; ++byte) {
    if (byte >= 0x20 && byte < 0x7F) continue;
    table[next++] = {Glyphs[byte], static_cast<uint8_t>(byte)};
  }
  for (const auto& alternate : TypedAlternates) table[next++] = alternate;
  std::sort(table.begin(), table.end());
  return table;
}
constexpr auto Reverse = ReverseTable();
static_assert(std::adjacent_find(Reverse.begin(), Reverse.end(), [](const auto& a, const auto& b) {
                return a.first == b.first;
              }) == Reverse.end(),
              "each code point has one byte");

}  // namespace

char32_t GlyphCodePoint(uint8_t byte) { return Glyphs[byte]; }

std::string_view GlyphUtf8(uint8_t byte) {
  const Utf8Bytes& glyph = Utf8Glyphs[byte];
  return {glyph.bytes, glyph.length};
}

std::string GlyphText(std::string_view text, bool utf8) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if (c == '\r' || c == '\n') {
      out += c;
    } else if (utf8) {
      out += GlyphUtf8(byte);
    } else {
      out += AsciiStandIn(byte);
    }
  }
  return out;
}

std::string FileNameAsText(std::string_view name) {
  std::string text;
  for (std::size_t i = 0; i < name.size();) {
    const Utf8Char decoded = DecodeUtf8(name.substr(i));
    const auto byte = decoded.status == Utf8Char::Status::Valid ? Cp437FromCodePoint(decoded.codePoint) : std::nullopt;
    text += byte ? static_cast<char>(*byte) : '?';
    i += decoded.length;
  }
  return text;
}

char AsciiStandIn(uint8_t byte) {
  if (byte < 0x20) return ControlStandIns[byte];
  if (byte < 0x7F) return static_cast<char>(byte);
  if (byte == 0x7F) return HouseStandIn;
  return UpperStandIns[byte - 0x80];
}

std::optional<uint8_t> Cp437FromCodePoint(char32_t codePoint) {
  if (codePoint < 0x80) {
    if (codePoint < 0x20 || codePoint == 0x7F) return std::nullopt;
    return static_cast<uint8_t>(codePoint);
  }
  const auto found =
      std::lower_bound(Reverse.begin(), Reverse.end(), codePoint,
                       [](const auto& entry, char32_t key) { return entry.first < key; });
  if (found == Reverse.end() || found->first != codePoint) return std::nullopt;
  return found->second;
}

std::optional<uint8_t> Cp437FromUtf8(std::string_view character) {
  if (character.empty()) return std::nullopt;
  const Utf8Char decoded = DecodeUtf8(character);
  if (decoded.status != Utf8Char::Status::Valid || decoded.length != character.size()) return std::nullopt;
  return Cp437FromCodePoint(decoded.codePoint);
}

}  // namespace selfdoc
