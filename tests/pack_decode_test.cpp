// The first stage of the packer's input: encodings, byte order marks, malformed text and the
// signatures of binary files.
#include <gtest/gtest.h>

#include <string>

#include "pack/decode.hpp"
#include "pack/pack_error.hpp"

namespace selfdoc {
namespace {

using namespace std::string_literals;

// The decoded text, and where its next character would stand (LF ends lines).
struct DecodedText : DecodedSink {
  void Take(std::string_view piece) override { text += piece; }
  void Finish() override { finished = true; }
  // The place is counted anew from the text received so far, starting at 1:1. After "ok\ncaf" it
  // is 2:4, which is where the refusal puts the malformed byte that follows.
  InputPosition NextPosition() const override {
    InputPosition at;
    for (const char byte : text) {
      if (byte == '\n') {
        at = {at.line + 1, 1};
      } else if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are passed over, so "é" with its two
        // bytes moves the column by one.
        ++at.column;
      }
    }
    return at;
  }
  std::string text;
  bool finished = false;
};

// The decoded text of `bytes` handed over in pieces of `size` bytes, or the refusal.
std::string Decoded(const std::string& bytes, const std::string& encoding, std::size_t size) {
  DecodedText out;
  try {
    Decoder decoder(encoding, out, "in.txt");
    // The last piece may be shorter, as substr stops at the end. Empty input makes no Take call at
    // all, and Finish alone has to complete it.
    for (std::size_t at = 0; at < bytes.size(); at += size) decoder.Take(std::string_view(bytes).substr(at, size));
    // Finish can throw as well, so it belongs inside the try: that "ab\xE2\x94" is cut short is
    // known only when no more bytes come.
    decoder.Finish();
  } catch (const PackError& error) {
    return error.what();
  }
  // A refusal has returned by now, so this asks of accepted input alone that Finish was passed on
  // to the sink.
  EXPECT_TRUE(out.finished);
  return out.text;
}

// One field holds either outcome because Decoded returns the message of a refusal in place of the
// text.
struct Case {
  const char* label;
  std::string bytes;
  std::string encoding;
  std::string decoded;  // UTF-8, or the refusal
};

TEST(Decoder, DecodesEveryEncodingAlikeInPiecesOfAnySize) {
  // Every refusal of malformed UTF-8 ends with this hint, while bytes that do not fit cp1252 or
  // UTF-16 are refused without it.
  const std::string malformedHint = "; for text in another encoding give it, such as --encoding latin1 or --encoding cp1252";
  // In UTF-16 LE the bytes 3D D8 00 DE are the pair D83D DE00, which is U+1F600. A signature
  // counts by context: 1F 8B is refused as gzip, but in text named as UTF-16 LE it is the
  // character U+8B1F. A refusal names the first byte of a bad sequence, so "ab\xE2\x94" fails at
  // 1:3 with 0xE2. "\x7F" stands apart from "ELF" because E is a hex digit and would join the
  // escape.
  const Case cases[] = {
      {"UTF-8", "caf\u00E9 \u2014 \U0001F600\n", "", "caf\u00E9 \u2014 \U0001F600\n"},
      {"UTF-8 byte order mark dropped", "\xEF\xBB\xBFtext", "", "text"},
      {"UTF-8 named, its mark dropped too", "\xEF\xBB\xBFtext", "UTF-8", "text"},
      {"UTF-16 LE by its mark", "\xFF\xFEh\0\xE9\0\r\0\n\0\x3D\xD8\x00\xDE"s, "", "h\u00E9\r\n\U0001F600"},
      {"UTF-16 BE by its mark", "\xFE\xFF\0h\0\xE9"s, "", "h\u00E9"},
      {"UTF-32 LE by its mark", "\xFF\xFE\0\0h\0\0\0"s, "", "h"},
      {"UTF-32 BE by its mark", "\0\0\xFE\xFF\0\0\0h"s, "", "h"},
      {"UTF-16 LE named", "h\0i\0"s, "utf-16le", "hi"},
      {"Latin-1", "caf\xE9 \xA3\n", "latin1", "caf\u00E9 \u00A3\n"},
      {"Windows-1252", "\x93quoted\x94 \x80 \x85", "CP1252", "\u201Cquoted\u201D \u20AC \u2026"},
      {"code page 850", "\x82\xD0", "cp850", "\u00E9\u00F0"},
      {"code page 437, bytes as they are", "\x82\x01\x1B\r\xFF", "cp437", "\x82\x01\x1B\r\xFF"},
      {"empty", "", "", ""},
      {"MZ beginning a text", "MZ-80 notes\n", "", "MZ-80 notes\n"},
      {"a signature in wide text is none", "\x1F\x8B" "a\0"s, "utf-16le", "\u8B1F" "a"},

      {"malformed UTF-8", "ok\ncaf\xE9\n", "", "in.txt:2:4: malformed UTF-8 at byte 0xE9" + malformedHint},
      {"overlong form", "\xC0\xAF", "", "in.txt:1:1: malformed UTF-8 at byte 0xC0" + malformedHint},
      {"surrogate", "ab\xED\xA0\x80", "", "in.txt:1:3: malformed UTF-8 at byte 0xED" + malformedHint},
      {"cut short", "ab\xE2\x94", "", "in.txt:1:3: malformed UTF-8 at byte 0xE2" + malformedHint},
      {"UTF-16 named UTF-8", "\xFF\xFEh\0"s, "utf-8", "in.txt:1:1: malformed UTF-8 at byte 0xFF" + malformedHint},
      {"undefined in Windows-1252", "ok \x81", "cp1252", "in.txt:1:4: byte 0x81 is not valid cp1252 text"},
      {"UTF-16 cut short", "\xFF\xFEh\0i"s, "", "in.txt:1:2: byte 0x69 is not valid UTF-16LE text"},

      {"ELF executable", "\x7F" "ELF\x02\x01\x01\0"s, "", "in.txt: a binary file, not text (an ELF executable)"},
      {"ELF as code page 437", "\x7F" "ELF\x02\x01\x01\0"s, "cp437", "in.txt: a binary file, not text (an ELF executable)"},
      {"DOS executable", "MZ\x90\0\x03\0"s, "latin1", "in.txt: a binary file, not text (a DOS or Windows executable)"},
      {"gzip", "\x1F\x8B\x08\0"s, "", "in.txt: a binary file, not text (gzip-compressed data)"},
      {"bzip2", "BZh91AY&SY\x01", "", "in.txt: a binary file, not text (bzip2-compressed data)"},
      {"xz", "\xFD" "7zXZ\0\0"s, "", "in.txt: a binary file, not text (xz-compressed data)"},
      {"zip", "PK\x03\x04\x14\0"s, "", "in.txt: a binary file, not text (a zip archive)"},
  };
  for (const Case& c : cases) {
    // Pieces of one and three bytes cut through byte order marks, signatures and characters, so
    // the decoder has to hold back a beginning until it can tell what it is. The last size hands
    // each case over whole.
    for (const std::size_t size : {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{1} << 16}) {
      EXPECT_EQ(Decoded(c.bytes, c.encoding, size), c.decoded) << c.label << ", pieces of " << size;
    }
  }
}

TEST(Decoder, KnowsTheEncodingsOfIconvAndCodePage437) {
  // A name is accepted if either function knows it. Code page 437 has its own test because its
  // bytes pass through unchanged: 0x82 stays 0x82, whereas cp850 turns it into "é".
  for (const char* name : {"latin1", "ISO-8859-15", "cp1252", "utf-16", "UTF-32BE", "cp437", "IBM437", "437"}) {
    EXPECT_TRUE(IsCp437(name) || IsKnownEncoding(name)) << name;
  }
  EXPECT_FALSE(IsKnownEncoding("klingon"));
  EXPECT_FALSE(IsCp437("cp850"));
}

}  // namespace
}  // namespace selfdoc
