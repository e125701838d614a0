// The keys in the bytes a terminal sends, as they arrive. A key's sequence may come in pieces (a
// slow link, a busy ssh): it is still that key as long as each piece comes within SequenceWaitMs
// of the one before. Bytes still pending once that wait has run out are taken as they are: a lone
// ESC is Esc. Times are a monotonic clock's milliseconds, given by the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/keys.hpp"

namespace selfdoc {

class KeyInput {
 public:
  // The wait for the next byte of a sequence, counted from the last one: long enough for a slow
  // link, as terminal editors wait.
  static constexpr int SequenceWaitMs = 100;

  // Bytes read at `now`. What was pending from before and waited out its time by then is taken as
  // it is, whatever follows.
  void Add(std::span<const uint8_t> bytes, int64_t now);
  // The next key, character or paste complete at `now`; empty when there is none yet.
  std::optional<KeyEvent> Next(int64_t now);
  // How long from `now` to wait for more bytes before Next takes the pending ones as they are;
  // -1 when there is no limit (nothing pending, or a paste waiting for its end).
  int WaitMs(int64_t now) const;
  // Drops every byte not yet taken.
  void Clear();

 private:
  void MarkOverdue(int64_t now);
  void Take(std::size_t count);
  std::optional<KeyEvent> CollectPaste();

  std::vector<uint8_t> pending_;  // bytes read and not yet decoded
  std::size_t overdue_ = 0;       // how many of them waited out their time: taken as they are
  int64_t lastByteAt_ = 0;
  bool inPaste_ = false;          // between the start and the end of a bracketed paste
  std::vector<uint8_t> pasted_;   // the paste's bytes so far
};

}  // namespace selfdoc
