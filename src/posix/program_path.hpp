// Finding the running program's own file, where the document is. /proc/self/exe comes first (it
// still names the file when that was moved, renamed or deleted), then the name the system
// started the program by (the auxiliary vector's AT_EXECFN), then argv[0]: a path, or a bare name
// looked up in PATH as the shell did. Each name found must be this program: under an emulator
// such as qemu-user, /proc/self/exe is the emulator. A file of the current directory is never
// taken by its name alone.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace selfdoc {

// What the system tells about how the program was started.
struct ProgramClues {
  std::string procSelf = "/proc/self/exe";
  std::string execFn;                       // AT_EXECFN; "" when the system gives none
  std::string argv0;                        // "" when there is none
  std::optional<std::string> pathVariable;  // PATH, when it is set
};

// The result of the search.
struct ProgramLocation {
  std::string path;       // the program's file; "" when it was not found
  std::string nameTried;  // when not found: the name to report (the one it was started by)
};

// How a name is judged: true when it names an existing file that is not shown to be another
// program (see NamesThisProgram).
using IsThisProgram = std::function<bool(const std::string& name)>;

// The search itself, on the clues and with the judge given.
ProgramLocation LocateProgram(const ProgramClues& clues, const IsThisProgram& isThisProgram);

// The names a bare command name stands for in a PATH value, in the order the shell tries them (an
// empty entry is the current directory, where the shell also looks).
std::vector<std::string> PathCandidates(const std::string& name, const std::string& pathVariable);

// Where the program header table lies in a file that starts with `head` (its first bytes, at
// least an ELF header of this program's class): offset and size in bytes; nullopt when the file
// is not an ELF file of this program's class.
struct ByteRange {
  uint64_t offset = 0;
  std::size_t size = 0;
};
std::optional<ByteRange> ProgramHeaderTable(std::span<const uint8_t> head);

// The file's program headers as they are in the file, against the ones loaded in memory: equal
// when the file is the image this program runs from.
bool ProgramHeadersMatch(std::span<const uint8_t> inFile, std::span<const uint8_t> loaded);

// The system's judge: the name is an existing file that is not a directory and, when it can be
// read, has the program headers this program was loaded with.
bool NamesThisProgram(const std::string& name);

// The clues of this process (argv[0] as main received it), searched with the system's judge.
ProgramLocation LocateThisProgram(const std::string& argv0);

}  // namespace selfdoc
