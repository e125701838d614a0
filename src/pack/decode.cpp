#include "pack/decode.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "pack/messages.hpp"
#include "pack/pack_error.hpp"
#include "base/utf8.hpp"

namespace selfdoc {
namespace {

// Bytes looked at before the file's encoding and kind are settled: enough for every byte order
// mark and signature below.
constexpr std::size_t SniffLength = 16;
constexpr std::size_t IconvOutputSize = 1 << 16;
const iconv_t NoIconv = reinterpret_cast<iconv_t>(-1);

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";

struct ByteOrderMark {
  std::string_view bytes;
  const char* encoding;
};
// UTF-32 LE first: its mark begins with the mark of UTF-16 LE.
constexpr ByteOrderMark WideMarks[] = {
    {{"\xFF\xFE\0\0", 4}, "UTF-32LE"},
    {{"\0\0\xFE\xFF", 4}, "UTF-32BE"},
    {"\xFF\xFE", "UTF-16LE"},
    {"\xFE\xFF", "UTF-16BE"},
};

struct Signature {
  std::string_view start;
  const char* kind;
};
constexpr Signature Signatures[] = {
    {"\x7F" "ELF", "an ELF executable"},
    {"\xFE\xED\xFA\xCE", "a Mach-O executable"},
    {"\xFE\xED\xFA\xCF", "a Mach-O executable"},
    {"\xCE\xFA\xED\xFE", "a Mach-O executable"},
    {"\xCF\xFA\xED\xFE", "a Mach-O executable"},
    {"\x1F\x8B", "gzip-compressed data"},
    {"\x1F\x9D", "compress-compressed data"},
    {{"\xFD" "7zXZ\0", 6}, "xz-compressed data"},
    {"\x28\xB5\x2F\xFD", "zstd-compressed data"},
    {"PK\x03\x04", "a zip archive"},
    {"7z\xBC\xAF\x27\x1C", "a 7-Zip archive"},
};
constexpr std::string_view DosExecutable = "a DOS or Windows executable";
constexpr std::string_view Bzip2 = "bzip2-compressed data";

// The name in lower case without '-' and '_': "UTF_8" and "utf-8" are both "utf8".
std::string Simplified(std::string_view name) {
  std::string simple;
  for (const char c : name) {
    if (c == '-' || c == '_') continue;
    simple += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return simple;
}

bool IsUtf8(std::string_view name) { return Simplified(name) == "utf8"; }

// Whether the encoding writes NUL bytes in plain text, as UTF-16 and UTF-32 do: a NUL byte then
// shows no binary file.
bool IsWide(const std::string& encoding) {
  const iconv_t cd = iconv_open(encoding.c_str(), "UTF-8");
  if (cd == NoIconv) return false;
  char in[] = "A";
  char out[16];
  char* inAt = in;
  char* outAt = out;
  std::size_t inLeft = 1, outLeft = sizeof out;
  const bool converted = iconv(cd, &inAt, &inLeft, &outAt, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  return converted && std::memchr(out, '\0', sizeof out - outLeft) != nullptr;
}

// Eight bytes at once: whether all of them are ASCII.
bool AllAscii(const char* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return (word & 0x8080808080808080u) == 0;
}

}  // namespace

std::string_view BinarySignature(std::string_view start) {
  for (const Signature& signature : Signatures) {
    if (start.starts_with(signature.start)) return signature.kind;
  }
  // "MZ" may begin a line of text; the executable header behind it holds NUL bytes.
  if (start.starts_with("MZ") && start.find('\0') != std::string_view::npos) return DosExecutable;
  if (start.size() >= 10 && start.starts_with("BZh") && start[3] >= '1' && start[3] <= '9' &&
      start.substr(4, 6) == "1AY&SY") {
    return Bzip2;
  }
  return {};
}

bool IsCp437(std::string_view name) {
  const std::string simple = Simplified(name);
  return simple == "cp437" || simple == "ibm437" || simple == "437";
}

bool IsKnownEncoding(std::string_view name) {
  const iconv_t cd = iconv_open("UTF-8", std::string(name).c_str());
  if (cd == NoIconv) return false;
  iconv_close(cd);
  return true;
}

Decoder::Decoder(std::string_view encoding, DecodedSink& out, std::string_view name)
    : encoding_(encoding), out_(out), name_(name) {}

Decoder::~Decoder() {
  if (iconv_ != NoIconv) iconv_close(iconv_);
}

void Decoder::Take(std::string_view bytes) {
  if (mode_ != Mode::Sniffing) return Decode(bytes);
  pending_ += bytes;
  if (pending_.size() >= SniffLength) Start();
}

void Decoder::Finish() {
  if (mode_ == Mode::Sniffing) Start();
  if (mode_ == Mode::Iconv) {
    // The end of a stateful encoding's text may still give characters.
    converted_.resize(IconvOutputSize);
    char* outAt = converted_.data();
    std::size_t outLeft = converted_.size();
    iconv(iconv_, nullptr, nullptr, &outAt, &outLeft);
    HandOnConverted(std::string_view(converted_).substr(0, converted_.size() - outLeft));
  }
  if (!pending_.empty()) RefuseMalformed(static_cast<unsigned char>(pending_[0]));
  out_.Finish();
}

// Settles the encoding and the kind of file from the first bytes, then decodes them.
void Decoder::Start() {
  std::string start = std::move(pending_);
  pending_.clear();
  std::optional<std::string> wide;
  if (encoding_.empty()) {
    for (const ByteOrderMark& mark : WideMarks) {
      if (!std::string_view(start).starts_with(mark.bytes)) continue;
      wide = mark.encoding;
      start.erase(0, mark.bytes.size());
      break;
    }
  } else if (!IsUtf8(encoding_) && !IsCp437(encoding_) && IsWide(encoding_)) {
    wide = encoding_;
  }
  if (!wide) {
    if (const std::string_view kind = BinarySignature(start); !kind.empty()) RefuseBinary(name_, std::string(kind));
  }
  if (wide) {
    StartIconv(*wide);
  } else if (encoding_.empty() || IsUtf8(encoding_)) {
    mode_ = Mode::Utf8;
    if (std::string_view(start).starts_with(Utf8Mark)) start.erase(0, Utf8Mark.size());
  } else if (IsCp437(encoding_)) {
    mode_ = Mode::Bytes;
  } else {
    StartIconv(encoding_);
  }
  Decode(start);
}

void Decoder::StartIconv(const std::string& encoding) {
  iconv_ = iconv_open("UTF-8", encoding.c_str());
  if (iconv_ == NoIconv) throw PackError("iconv cannot decode " + encoding + ": " + std::strerror(errno));
  mode_ = Mode::Iconv;
  decoding_ = encoding;
}

void Decoder::Decode(std::string_view bytes) {
  switch (mode_) {
    case Mode::Utf8: return DecodeUtf8Text(bytes);
    case Mode::Iconv: return DecodeWithIconv(bytes);
    case Mode::Bytes: return out_.Take(bytes);
    case Mode::Sniffing: break;
  }
}

void Decoder::DecodeUtf8Text(std::string_view bytes) {
  // First the character split from the last piece, a byte at a time.
  while (!pending_.empty() && !bytes.empty()) {
    pending_ += bytes.front();
    bytes.remove_prefix(1);
    const Utf8Char character = DecodeUtf8(pending_);
    if (character.status == Utf8Char::Status::Invalid) RefuseMalformed(static_cast<unsigned char>(pending_[0]));
    if (character.status == Utf8Char::Status::Valid) {
      out_.Take(pending_);
      pending_.clear();
    }
  }
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (at + 8 <= bytes.size() && AllAscii(bytes.data() + at)) {
      at += 8;
      continue;
    }
    const Utf8Char character = DecodeUtf8(bytes.substr(at));
    if (character.status == Utf8Char::Status::Valid) {
      at += character.length;
      continue;
    }
    out_.Take(bytes.substr(0, at));
    if (character.status == Utf8Char::Status::Invalid) RefuseMalformed(static_cast<unsigned char>(bytes[at]));
    pending_ = bytes.substr(at);  // a character that the next piece completes
    return;
  }
  out_.Take(bytes);
}

void Decoder::DecodeWithIconv(std::string_view bytes) {
  // iconv reads through a pointer to non-const bytes, but never writes them.
  std::string joined;
  if (!pending_.empty()) {
    joined = std::move(pending_) + std::string(bytes);
    pending_.clear();
    bytes = joined;
  }
  char* inAt = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  converted_.resize(IconvOutputSize);
  while (inLeft > 0) {
    char* outAt = converted_.data();
    std::size_t outLeft = converted_.size();
    const bool done = iconv(iconv_, &inAt, &inLeft, &outAt, &outLeft) != static_cast<std::size_t>(-1);
    const int error = errno;
    HandOnConverted(std::string_view(converted_).substr(0, converted_.size() - outLeft));
    if (done || error == E2BIG) continue;
    if (error == EINVAL) {
      pending_.assign(inAt, inLeft);  // a character that the next piece completes
      return;
    }
    RefuseMalformed(static_cast<unsigned char>(*inAt));
  }
}

void Decoder::HandOnConverted(std::string_view converted) {
  if (!converted.empty()) out_.Take(converted);
}

void Decoder::RefuseMalformed(unsigned char byte) const {
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", byte);
  if (mode_ == Mode::Utf8) {
    RefuseAt(name_, out_.NextPosition(),
             "malformed UTF-8 at byte " + std::string(hex) +
                 "; for text in another encoding give it, such as --encoding latin1 or --encoding cp1252");
  }
  RefuseAt(name_, out_.NextPosition(), "byte " + std::string(hex) + " is not valid " + decoding_ + " text");
}

}  // namespace selfdoc
