#include "terminal/key_input.hpp"

#include <algorithm>
#include <utility>

#include "terminal/key_decoder.hpp"

namespace selfdoc {
namespace {

// What is kept of a paste: more than the longest field takes, in UTF-8.
constexpr std::size_t MaxPasteBytes = 4096;

}  // namespace

void KeyInput::Add(std::span<const uint8_t> bytes, int64_t now) {
  if (bytes.empty()) return;
  MarkOverdue(now);
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  lastByteAt_ = now;
}

void KeyInput::MarkOverdue(int64_t now) {
  if (!pending_.empty() && now - lastByteAt_ >= SequenceWaitMs) overdue_ = pending_.size();
}

void KeyInput::Take(std::size_t count) {
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count));
  overdue_ -= std::min(overdue_, count);
}

std::optional<KeyEvent> KeyInput::Next(int64_t now) {
  MarkOverdue(now);
  while (!pending_.empty()) {
    if (inPaste_) return CollectPaste();
    // Overdue bytes are decoded on their own: nothing that came after them completes them.
    const bool overdue = overdue_ > 0;
    const std::span<const uint8_t> bytes(pending_.data(), overdue ? overdue_ : pending_.size());
    const KeyDecode decoded = DecodeKey(bytes, !overdue);
    if (decoded.kind == KeyDecode::Kind::NeedMore) return std::nullopt;
    Take(decoded.used);
    switch (decoded.kind) {
      case KeyDecode::Kind::Key: return KeyEvent::Pressed(decoded.word);
      case KeyDecode::Kind::Text: return KeyEvent::Typed(decoded.character);
      case KeyDecode::Kind::PasteStart: inPaste_ = true; break;
      case KeyDecode::Kind::NeedMore:
      case KeyDecode::Kind::Skip: break;
    }
  }
  return std::nullopt;
}

// The bytes of a paste up to its end; the paste once its end has come.
std::optional<KeyEvent> KeyInput::CollectPaste() {
  const PasteScan scan = ScanPaste(pending_);
  const std::size_t kept = std::min(scan.textLength, MaxPasteBytes - std::min(pasted_.size(), MaxPasteBytes));
  pasted_.insert(pasted_.end(), pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(kept));
  Take(scan.used);
  if (!scan.ended) return std::nullopt;
  inPaste_ = false;
  KeyEvent paste = KeyEvent::Pasted(PastedText(pasted_));
  pasted_.clear();
  return paste;
}

int KeyInput::WaitMs(int64_t now) const {
  if (pending_.empty() || inPaste_) return -1;
  return static_cast<int>(std::clamp<int64_t>(lastByteAt_ + SequenceWaitMs - now, 0, SequenceWaitMs));
}

void KeyInput::Clear() {
  pending_.clear();
  overdue_ = 0;
  inPaste_ = false;
  pasted_.clear();
}

}  // namespace selfdoc
