// Byte streams as the viewer's logic sees them: a file to read the document from, an output to
// print to, and the memory block the document's data is kept in. The platform implements them;
// every failure of a checked operation raises the run-time error (RuntimeError).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace selfdoc {

// One contiguous block of memory, given back to whoever gave it out when it goes.
struct BlockRelease {
  void (*release)(uint8_t* block, std::size_t length) = nullptr;
  std::size_t length = 0;
  void operator()(uint8_t* block) const {
    if (release) release(block, length);
  }
};
using MemoryBlock = std::unique_ptr<uint8_t[], BlockRelease>;
// Gives a block of at least the size asked for, or an empty MemoryBlock when there is none.
using AllocateBlock = std::function<MemoryBlock(std::size_t size)>;

// A file read as bytes, positions counted from 0.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Moves to an absolute position; a position beyond the end is accepted.
  virtual void Seek(uint64_t position) = 0;
  // Reads exactly `count` bytes; a file that ends first is the run-time error 100.
  void ReadExactly(void* dest, std::size_t count);
  // Reads up to `count` bytes and returns how many it read: 0 at the end of the file.
  virtual std::size_t ReadUpTo(void* dest, std::size_t count) = 0;
  // The bytes from the current position to the end of the file.
  virtual uint64_t BytesLeft() = 0;
  // The `count` bytes from the current position, and a NUL behind them, as a block of their own
  // that outlives Close: the file's bytes seen in place, without reading them. Empty where the
  // source cannot give one; the caller then reads them.
  virtual MemoryBlock MapBytes(std::size_t /*count*/) { return {}; }
  virtual void Close() = 0;
};

// An output opened for printing.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Write(std::span<const uint8_t> bytes) = 0;
  // Passes on what is still held and closes.
  virtual void Close() = 0;
};

}  // namespace selfdoc
