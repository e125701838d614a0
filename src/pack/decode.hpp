// The first stage of the packer's input: the file's bytes decoded to UTF-8 text (UTF-8 checked as
// it is; UTF-16 or UTF-32 found by a byte order mark; any encoding the C library's iconv knows
// when it is named), or code page 437 bytes handed on as they are. A file that shows itself to be
// binary by its first bytes is refused here.
#pragma once

#include <iconv.h>

#include <string>
#include <string_view>

#include "pack/stages.hpp"

namespace selfdoc {

// What the first bytes of a file show it to be when they are the signature of an executable or of
// compressed data ("an ELF executable", "gzip-compressed data"); empty for anything else.
std::string_view BinarySignature(std::string_view start);

// Whether `name` is code page 437 (cp437, ibm437 or 437, in any case), taken byte for byte.
bool IsCp437(std::string_view name);

// Whether the C library's iconv can decode text in `name`.
bool IsKnownEncoding(std::string_view name);

class Decoder {
 public:
  // `encoding` empty: UTF-8, or UTF-16 or UTF-32 where a byte order mark says so; otherwise the
  // encoding's name (IsKnownEncoding), code page 437 handing its bytes on unchanged. A leading
  // UTF-8 byte order mark is dropped.
  Decoder(std::string_view encoding, DecodedSink& out, std::string_view name);
  ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // The next bytes of the file, in pieces of any size.
  void Take(std::string_view bytes);
  void Finish();

 private:
  enum class Mode { Sniffing, Utf8, Iconv, Bytes };

  void Start();
  void StartIconv(const std::string& encoding);
  void Decode(std::string_view bytes);
  void DecodeUtf8Text(std::string_view bytes);
  void DecodeWithIconv(std::string_view bytes);
  void HandOnConverted(std::string_view converted);
  [[noreturn]] void RefuseMalformed(unsigned char byte) const;

  std::string encoding_;  // as given
  DecodedSink& out_;
  std::string_view name_;
  Mode mode_ = Mode::Sniffing;
  std::string pending_;  // the first bytes while sniffing, then the bytes of a split character
  iconv_t iconv_ = reinterpret_cast<iconv_t>(-1);
  std::string decoding_;  // the encoding iconv decodes
  std::string converted_;  // iconv's output buffer
};

}  // namespace selfdoc
