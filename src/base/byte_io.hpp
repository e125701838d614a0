// Byte streams as the viewer's logic sees them: a file to read the document from, an output to
// print to, and the memory block the document's data is kept in. The platform implements them;
// every failure of a checked operation ends the run with the run-time error (EndWithRuntimeError).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>

namespace selfdoc {

// One contiguous block of memory, given back to whoever gave it out (`release`, with the length
// it was given out with) when it goes; or none.
class MemoryBlock {
 public:
  using Release = void (*)(uint8_t* block, std::size_t length);

  MemoryBlock() = default;
  MemoryBlock(uint8_t* block, Release release, std::size_t length)
      : block_(block), release_(release), length_(length) {}
  MemoryBlock(MemoryBlock&& other) noexcept
      : block_(std::exchange(other.block_, nullptr)), release_(other.release_), length_(other.length_) {}
  MemoryBlock& operator=(MemoryBlock&& other) noexcept {
    std::swap(block_, other.block_);
    std::swap(release_, other.release_);
    std::swap(length_, other.length_);
    return *this;
  }
  ~MemoryBlock() {
    if (block_) release_(block_, length_);
  }

  uint8_t* get() const { return block_; }
  uint8_t& operator[](std::size_t index) const { return block_[index]; }
  explicit operator bool() const { return block_ != nullptr; }

 private:
  uint8_t* block_ = nullptr;
  Release release_ = nullptr;
  std::size_t length_ = 0;
};
// Gives a block of at least the size asked for, or an empty MemoryBlock when there is none.
using AllocateBlock = std::function<MemoryBlock(std::size_t size)>;

// Which file an open file is, as the system tells files apart (device and inode on Linux, volume
// and file index on Windows): every name, link and handle of one file gives the same.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t file = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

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
  // Which file it is; none where the source is no file of the system.
  virtual std::optional<FileIdentity> Identity() { return std::nullopt; }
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
