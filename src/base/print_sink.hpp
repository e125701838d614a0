// How printed bytes reach their output, whatever the platform: a terminal (or console) gets every
// character but CR and LF as its glyph, so that a document's control bytes cannot drive it; another
// character device (a printer port) gets each write at once, as it prints them as they come;
// anything else goes through a buffer and is complete once closed. The platform gives the raw
// write and the close. An output that ends early writes nothing more, and the platform closes it
// without a report: a print that the user stops while its output cannot take more (Esc, a break),
// a text whose reader goes away.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/byte_io.hpp"
#include "base/doc_format.hpp"

namespace selfdoc {

class PrintSink : public ByteSink {
 public:
  enum class Kind { File, Device, Terminal };

  void Write(std::span<const uint8_t> bytes) final;

 protected:
  // `encoding` is the text's, which a terminal gets as glyphs: UTF-8 where `utf8`, else ASCII.
  PrintSink(Kind kind, bool utf8, TextEncoding encoding) : kind_(kind), utf8_(utf8), encoding_(encoding) {}

  bool IsTerminal() const { return kind_ == Kind::Terminal; }
  // True once the output has ended early.
  bool Stopped() const { return stopped_; }
  // Writes what the buffer holds.
  void PassOnHeld();

  // Writes all of `bytes` now, or returns false when the output is to end early; a failure raises
  // the run-time error.
  virtual bool WriteThrough(std::span<const uint8_t> bytes) = 0;
  // Called once, before the first glyphs go to a terminal.
  virtual void BeforeTerminalOutput() {}

 private:
  static constexpr std::size_t BufferSize = 64 * 1024;

  void Hold(std::span<const uint8_t> bytes);
  void Pass(std::span<const uint8_t> bytes);

  const Kind kind_;
  const bool utf8_;
  const TextEncoding encoding_;
  bool terminalOutputStarted_ = false;
  bool stopped_ = false;
  std::array<uint8_t, BufferSize> buffer_;
  std::size_t held_ = 0;
};

}  // namespace selfdoc
