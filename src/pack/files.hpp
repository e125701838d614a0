// The few file operations of the packer. Every failure throws PackError naming the file and the
// system's reason.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "pack/document_writer.hpp"

namespace selfdoc {

// The name that stands for standard input as an input file and for standard output as `-o`.
constexpr std::string_view StandardStream = "-";

// An input opened for reading: "-" is standard input. A regular file is read where it is asked
// (pread); anything else (a pipe, a terminal, a device) is read forward, and what has been read
// is kept, so that it too can be read at offsets: at most `streamLimit` bytes from the first one
// not let go (ForgetBefore).
class InputFile {
 public:
  InputFile(const std::string& path, uint64_t streamLimit);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // The name for messages: the path, or "standard input".
  const std::string& Name() const { return name_; }

  // Up to `count` bytes from `offset`: fewer only where the file ends.
  std::string ReadAt(uint64_t offset, std::size_t count);

  // The size of a regular file, or of a stream once it has been read to its end.
  std::optional<uint64_t> Size() const;

  // The bytes before `offset` are not asked for again: a stream lets go of those it keeps.
  void ForgetBefore(uint64_t offset);

  // The next bytes from where the last Read ended, at most `count`; empty at the end of the
  // file. Not to be mixed with ReadAt.
  std::string Read(std::size_t count);

 private:
  std::size_t ReadSome(char* dest, std::size_t count);
  void ReadStreamTo(uint64_t end);

  std::string name_;
  int fd_ = -1;
  bool ownsFd_ = false;
  std::optional<uint64_t> regularSize_;
  uint64_t streamLimit_;
  std::string streamed_;       // a stream's bytes read so far and kept, from streamStart_ on
  uint64_t streamStart_ = 0;  // the offset of the first of them
  bool streamEnded_ = false;
};

class RemovedOnStop;

// What a command does with a file that already has the name of the one it makes.
enum class ExistingFile { Replace, Refuse };

// The file a command makes, written as it is made and put in place only by Commit, so that a
// failed or stopped command leaves nothing behind. For a path: an unnamed file in its directory,
// linked into place by Commit; where the file system has no unnamed files, a short-named hidden
// file that a stop by SIGINT, SIGTERM, SIGHUP or SIGXFSZ removes, renamed into place. For
// standard output ("-"), which may be a pipe: an unnamed temporary file ($TMPDIR, or /tmp),
// copied out by Commit. A path that names something other than a regular file is refused; with
// ExistingFile::Refuse, so is a path that names anything at all, and Commit puts the file in
// place only where no file has taken the name meanwhile. The file written is open for reading
// too, so that what was written can be moved.
class OutputFile : public DocumentOutput {
 public:
  // `mode` less the umask is the mode of the file made for a path.
  OutputFile(const std::string& output, mode_t mode, ExistingFile whenExisting = ExistingFile::Replace);
  ~OutputFile() override;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(std::string_view bytes) override;
  void WriteAt(uint64_t offset, std::string_view bytes) override;
  std::string ReadAt(uint64_t offset, std::size_t count) override;
  // The file is complete: into place, or out to standard output.
  void Commit();

 private:
  void OpenSpool();
  void OpenReplacement();
  void OpenNamedTemporary();
  void CloseWritten();

  std::string path_;         // empty for standard output
  std::string name_;         // the path, or "standard output"
  std::string writtenName_;  // the file written, for messages
  int fd_ = -1;
  uint64_t size_ = 0;  // the bytes written so far: Write appends behind them
  bool unnamed_ = false;
  std::string temporary_;  // the named temporary file, until it is renamed into place
  mode_t mode_ = 0;        // of the file made for a path
  ExistingFile existing_ = ExistingFile::Replace;
  std::unique_ptr<RemovedOnStop> cleanup_;
};

void WriteStandardOutput(std::string_view bytes);

// True when both names lead to one existing file (the same device and inode).
bool IsSameFile(const std::string& first, const std::string& second);

// True when standard output is a terminal.
bool StandardOutputIsTerminal();

// True when a file of that name exists (of any kind).
bool FileExists(const std::string& path);

// The directory that holds the running program's real file (symbolic links resolved).
std::string ProgramDirectory();

}  // namespace selfdoc
