#include "base/print_sink.hpp"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "base/shown_text.hpp"

namespace selfdoc {

void PrintSink::Write(std::span<const uint8_t> bytes) {
  if (stopped_) return;
  switch (kind_) {
    case Kind::Terminal: {
      if (!terminalOutputStarted_) BeforeTerminalOutput();
      terminalOutputStarted_ = true;
      const std::string glyphs =
          TerminalText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), encoding_, utf8_);
      Pass(std::span(reinterpret_cast<const uint8_t*>(glyphs.data()), glyphs.size()));
      return;
    }
    case Kind::Device: Pass(bytes); return;
    case Kind::File: Hold(bytes); return;
  }
}

void PrintSink::PassOnHeld() {
  const std::size_t count = held_;
  held_ = 0;
  Pass(std::span(buffer_.data(), count));
}

void PrintSink::Pass(std::span<const uint8_t> bytes) {
  if (!stopped_ && !WriteThrough(bytes)) stopped_ = true;
}

void PrintSink::Hold(std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const std::size_t taken = std::min(bytes.size(), BufferSize - held_);
    std::memcpy(buffer_.data() + held_, bytes.data(), taken);
    held_ += taken;
    bytes = bytes.subspan(taken);
    if (held_ == BufferSize) PassOnHeld();
  }
}

}  // namespace selfdoc
