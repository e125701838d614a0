// The viewer's ports where there is no screen to show the document on (no controlling terminal,
// or one that cannot place its cursor): the document's text goes to the standard output and the
// console's messages to the standard error. There are no keys, nothing to present and no tone.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "viewer/run.hpp"
#include "base/cp437.hpp"
#include "viewer/ports.hpp"
#include "viewer/session.hpp"

namespace selfdoc {

template <class System>
class TextPorts final : public Keyboard, public Display, public Console, public Speaker, public ProgramEnd {
 public:
  TextPorts(System& system, bool utf8) : system_(system), utf8_(utf8) {}

  Ports AsPorts() { return Ports{*this, *this, *this, *this, system_, system_, *this}; }

  std::optional<KeyEvent> PollKey() override { return std::nullopt; }
  void WaitForInput() override {}
  void FlushKeyboard() override {}

  void Present(const ScreenModel&) override {}
  void Restore() override {}

  // The console's lines end in LF alone here: the standard error is a file or a pipe.
  void WriteConsole(std::string_view text, bool) override {
    std::string glyphs = GlyphText(text, utf8_);
    std::erase(glyphs, '\r');
    System::WriteStandardError(glyphs);
  }
  void WriteStandardOutput(std::string_view bytes) override { System::WriteStandardOutput(bytes); }

  void ToneOn(int, int) override {}

  [[noreturn]] void EndProgram(int exitCode) override { std::exit(exitCode); }

 private:
  System& system_;
  bool utf8_;
};

// A run without a screen, from loading the document to its text on the standard output, to the
// end of the program. The session's screen is one that nothing draws on.
template <class System>
[[noreturn]] void RunTextViewerOn(System& system, bool utf8) {
  TextPorts<System> ports(system, utf8);
  Session session(ports.AsPorts(), ScreenModel(25, 80, false));
  RunTextViewer(session, utf8, *system.OpenDocumentText());
}

}  // namespace selfdoc
