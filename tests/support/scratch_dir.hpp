// A temporary folder of a test's own, and reading back the files written there.
#pragma once

#include <string>
#include <string_view>

namespace selfdoc::testing {

// A new folder under /tmp, removed with everything in it when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& Path() const { return path_; }
  // The path of `name` inside the folder.
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The whole content of a file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);
// Makes the file `path` hold `bytes`; throws when it cannot.
void WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace selfdoc::testing
