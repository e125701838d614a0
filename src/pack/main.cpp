// selfdoc: makes self-displaying documents (pack), reports on them (info) and takes their text
// back out (extract). This file is the command line only.
#include <getopt.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "text/doc_format.hpp"
#include "text/limits.hpp"
#include "pack/attributes.hpp"
#include "pack/commands.hpp"
#include "pack/files.hpp"
#include "pack/pack_error.hpp"
#include "pack/targets.hpp"
#include "pack/text_input.hpp"

namespace {

using namespace selfdoc;

constexpr const char* MainHelp = R"(Usage: selfdoc COMMAND [ARGUMENT]...
Make self-displaying documents: executable files that carry a text behind the
program image of the selfdoc viewer and show it full-screen in the terminal.

Commands:
  pack INPUT -o OUTPUT   make OUTPUT from the text file INPUT
  info FILE              show the target, viewer version and document header of
                         FILE and check its data
  extract FILE [-o OUT]  write the document of FILE back as UTF-8 text

Options:
  -h, --help             show this help and exit
      --version          show the version of selfdoc and exit

An INPUT or FILE of "-" is standard input, an OUTPUT or OUT of "-" standard
output (write "./-" for a file of that name). Run 'selfdoc COMMAND --help' for
the options of a command.

Example:
  selfdoc pack notes.txt -o notes && ./notes
)";

constexpr const char* PackHelp = R"(Usage: selfdoc pack INPUT -o OUTPUT [OPTION]...
Make OUTPUT, a self-displaying document: a copy of the viewer with the text of
INPUT behind its program image. OUTPUT is made executable; run it to read the
text full-screen (arrows, PgUp, PgDn, Home, End; F to find; P to print; Esc).
INPUT "-" is standard input; with -o - the document goes to standard output,
and you make the file you keep executable yourself (chmod +x FILE).

  -o, --output=OUTPUT  the file to make; it is replaced only once it is complete
      --target=NAME    the machine the document is to run on: linux-x86_64,
                       linux-aarch64 or windows-x86_64 (default: this machine)
      --body=ATTR      colours of the text (default 0x1E, yellow on blue)
      --bar=ATTR       colours of the status line and the prompts
                       (default 0x70, black on light grey)
      --tab=N          expand tabs to the next multiple of N columns (default 8);
                       0 keeps each tab as a character, shown as its glyph
      --encoding=ENC   INPUT is utf-8 (the default) or cp437 (code page 437
                       bytes, taken as they are)
      --replace        store "?" for each character that a document cannot
                       hold, instead of refusing the input
      --markdown       lay INPUT out as Markdown, as for a name ending in .md
                       or .markdown
      --plain          take INPUT line for line, as it stands, whatever its name
      --width=N        the width of a Markdown page in characters (default 80)
      --stub=PATH      the viewer to copy, whatever the target; a document it
                       already carries is left behind. Without it the viewer
                       for the target is looked for beside this program
                       (selfdoc-view-NAME, or selfdoc-view for this machine),
                       then in ../lib/selfdoc/selfdoc-view-NAME from there;
                       the Windows viewer's name ends in .exe
  -h, --help           show this help and exit

Markdown (GitHub's: tables, task lists, autolinks, strikethrough) is laid out as
a page: titles boxed, paragraphs wrapped, lists with bullets, tables drawn,
code kept as written; link and image addresses become numbered notes listed at
the end. Only code and tables too wide to fit keep longer lines.

INPUT's lines end with LF or CR LF; a last line without a line end still counts,
and a UTF-8 byte order mark at the start is dropped. Every character must have a
code page 437 glyph: ASCII, accented Latin letters, box drawing, blocks, some
Greek letters and mathematical signs. A control character, a NUL, or a character
without such a glyph is refused with its line and column, unless --replace is
given. A document holds at most 16,382 lines of at most 65,534 characters each,
counted after tabs are expanded.

ATTR is an attribute byte in hexadecimal (0x1E or 1E), or colours by name:
"FG on BG", or "FG" alone for a black background, optionally preceded by
"blinking". Both take black, blue, green, cyan, red, magenta, brown and
light grey; FG also dark grey, light blue, light green, light cyan, light red,
light magenta, yellow and white.

Exit status: 0 on success, 1 when INPUT cannot be packed, the viewer for the
target is not there or a file cannot be read or written, 2 for a wrong command
line (an unknown target among them).

Examples:
  selfdoc pack README.md -o readme
  selfdoc pack notes.txt -o notes --body "white on blue" --bar 0x3F
)";

constexpr const char* InfoHelp = R"(Usage: selfdoc info FILE
Show the target of the packed FILE (the machine its viewer runs on), the version
of its viewer where the viewer records it, where its program image ends and the
DocHeader behind it (BodyAttr, BarAttr, LineCount, DataSize), how many bytes
follow the line data, the longest line, and whether the line data matches the
header: if it does not, the first place where it differs. FILE "-" is standard
input; only the headers and the line data are read.

  -h, --help  show this help and exit

Exit status: 0 when the data matches the header, 1 when it does not, or FILE
carries no document or cannot be read, 2 for a wrong command line.
)";

constexpr const char* ExtractHelp = R"(Usage: selfdoc extract FILE [-o OUT]
Write the document carried by the packed FILE, made for any target, as UTF-8
text, to OUT or else to standard output: each character as its code page 437
glyph, each line ended by LF. FILE "-" is standard input, OUT "-" standard
output.

  -o, --output=OUT  the file to write; it is replaced only once it is complete
  -h, --help        show this help and exit

For UTF-8 text whose lines all end with LF and that holds no tabs, pack then
extract gives back the input byte for byte. Otherwise a last line without a line
end gets one, CR LF comes back as LF, tabs come back as the blanks they were
expanded to, characters that --replace turned into "?" stay "?", and a character
stored under a look-alike glyph (β as ß) comes back as that glyph. A text packed
with --encoding cp437 comes back as UTF-8.

Exit status: 0 on success, 1 when the data does not match the header or a file
cannot be read or written, 2 for a wrong command line.
)";

int PrintHelp(const char* help) {
  WriteStandardOutput(help);
  return 0;
}

int PrintVersion() {
  WriteStandardOutput("selfdoc " SELFDOC_VERSION "\n");
  return 0;
}

// A wrong command line: the message, and the command whose help to point to ("" for the tool's).
struct UsageError {
  std::string message;
  std::string command;
};

enum LongOnlyOption {
  BodyOption = 256,
  BarOption,
  TabOption,
  EncodingOption,
  ReplaceOption,
  StubOption,
  TargetOption,
  MarkdownOption,
  PlainOption,
  WidthOption
};

// The next option from getopt_long, with a wrong one turned into a UsageError.
int NextOption(int argc, char** argv, const char* shortOptions, const option* options,
               const std::string& command) {
  opterr = 0;
  const int found = getopt_long(argc, argv, shortOptions, options, nullptr);
  if (found == '?') {
    const std::string text = optopt != 0 ? std::string("-") + static_cast<char>(optopt) : argv[optind - 1];
    throw UsageError{"unrecognized option '" + text + "'", command};
  }
  if (found == ':') throw UsageError{"option '" + std::string(argv[optind - 1]) + "' needs a value", command};
  return found;
}

uint8_t AttrArgument(const char* option, const char* text) {
  if (const std::optional<uint8_t> attr = ParseAttr(text)) return *attr;
  throw UsageError{std::string(option) + ": '" + text +
                       "' is not an attribute: give hexadecimal (0x1E, 1E) or colours (\"yellow on blue\")"
                       "; backgrounds are black, blue, green, cyan, red, magenta, brown and light grey",
                   "pack"};
}

unsigned TabArgument(std::string_view text) {
  unsigned width = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), width);
  if (error != std::errc() || end != text.data() + text.size() || width > limits::MaxLineLength) {
    throw UsageError{"--tab: '" + std::string(text) + "' is not a number of columns from 0 to " +
                         std::to_string(limits::MaxLineLength),
                     "pack"};
  }
  return width;
}

int WidthArgument(std::string_view text) {
  int width = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), width);
  if (error != std::errc() || end != text.data() + text.size() || width < 1 || width > limits::MaxLineLength) {
    throw UsageError{"--width: '" + std::string(text) + "' is not a number of columns from 1 to " +
                         std::to_string(limits::MaxLineLength),
                     "pack"};
  }
  return width;
}

std::string_view TargetArgument(std::string_view text) {
  if (!IsKnownTarget(text)) {
    throw UsageError{"--target: '" + std::string(text) + "' is not a known target; the targets are " +
                         KnownTargetList(),
                     "pack"};
  }
  return text;
}

InputEncoding EncodingArgument(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "utf-8" || lower == "utf8") return InputEncoding::Utf8;
  if (lower == "cp437") return InputEncoding::Cp437;
  throw UsageError{"--encoding: '" + std::string(text) + "' is not utf-8 or cp437", "pack"};
}

// The single FILE argument that remains after the options.
std::string OneOperand(int argc, char** argv, const char* what, const std::string& command) {
  if (optind >= argc) throw UsageError{std::string("missing ") + what, command};
  if (optind + 1 < argc) {
    throw UsageError{"unexpected argument '" + std::string(argv[optind + 1]) + "'", command};
  }
  return argv[optind];
}

int RunPack(int argc, char** argv) {
  static const option options[] = {
      {"output", required_argument, nullptr, 'o'},
      {"body", required_argument, nullptr, BodyOption},
      {"bar", required_argument, nullptr, BarOption},
      {"tab", required_argument, nullptr, TabOption},
      {"encoding", required_argument, nullptr, EncodingOption},
      {"replace", no_argument, nullptr, ReplaceOption},
      {"stub", required_argument, nullptr, StubOption},
      {"target", required_argument, nullptr, TargetOption},
      {"markdown", no_argument, nullptr, MarkdownOption},
      {"plain", no_argument, nullptr, PlainOption},
      {"width", required_argument, nullptr, WidthOption},
      {"help", no_argument, nullptr, 'h'},
      {nullptr, 0, nullptr, 0},
  };
  PackRequest request;
  std::optional<InputFormat> format;
  std::string_view target = HostTarget();
  for (int found; (found = NextOption(argc, argv, ":o:h", options, "pack")) != -1;) {
    switch (found) {
      case 'o': request.output = optarg; break;
      case BodyOption: request.bodyAttr = AttrArgument("--body", optarg); break;
      case BarOption: request.barAttr = AttrArgument("--bar", optarg); break;
      case TabOption: request.text.tabWidth = TabArgument(optarg); break;
      case EncodingOption: request.text.encoding = EncodingArgument(optarg); break;
      case ReplaceOption: request.text.replace = true; break;
      case StubOption: request.stub = optarg; break;
      case TargetOption: target = TargetArgument(optarg); break;
      case MarkdownOption: format = InputFormat::Markdown; break;
      case PlainOption: format = InputFormat::Plain; break;
      case WidthOption: request.width = WidthArgument(optarg); break;
      case 'h': return PrintHelp(PackHelp);
    }
  }
  request.input = OneOperand(argc, argv, "INPUT", "pack");
  request.format = format.value_or(IsMarkdownName(request.input) ? InputFormat::Markdown : InputFormat::Plain);
  if (request.output.empty()) throw UsageError{"missing -o OUTPUT", "pack"};
  if (request.stub.empty()) {
    if (target.empty()) throw UsageError{"give --target NAME: one of " + KnownTargetList(), "pack"};
    request.stub = FindStub(target, ProgramDirectory());
  }
  Pack(request);
  return 0;
}

int RunInfo(int argc, char** argv) {
  static const option options[] = {{"help", no_argument, nullptr, 'h'}, {nullptr, 0, nullptr, 0}};
  for (int found; (found = NextOption(argc, argv, ":h", options, "info")) != -1;) {
    if (found == 'h') return PrintHelp(InfoHelp);
  }
  return Info(OneOperand(argc, argv, "FILE", "info")) ? 0 : 1;
}

int RunExtract(int argc, char** argv) {
  static const option options[] = {{"output", required_argument, nullptr, 'o'},
                                   {"help", no_argument, nullptr, 'h'},
                                   {nullptr, 0, nullptr, 0}};
  std::string output(StandardStream);
  for (int found; (found = NextOption(argc, argv, ":o:h", options, "extract")) != -1;) {
    if (found == 'o') output = optarg;
    if (found == 'h') return PrintHelp(ExtractHelp);
  }
  Extract(OneOperand(argc, argv, "FILE", "extract"), output);
  return 0;
}

int RunCommand(int argc, char** argv) {
  if (argc < 2) throw UsageError{"missing command", ""};
  const std::string_view command = argv[1];
  if (command == "-h" || command == "--help") return PrintHelp(MainHelp);
  if (command == "--version") return PrintVersion();
  // Each command parses its own options, with the command's name standing as argv[0].
  if (command == "pack") return RunPack(argc - 1, argv + 1);
  if (command == "info") return RunInfo(argc - 1, argv + 1);
  if (command == "extract") return RunExtract(argc - 1, argv + 1);
  throw UsageError{"unknown command '" + std::string(command) + "'", ""};
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return RunCommand(argc, argv);
  } catch (const UsageError& error) {
    const std::string help =
        error.command.empty() ? "selfdoc --help" : "selfdoc " + error.command + " --help";
    std::fprintf(stderr, "selfdoc: %s\nTry '%s' for more information.\n",
                 EscapeControls(error.message).c_str(), help.c_str());
    return 2;
  } catch (const PackError& error) {
    std::fprintf(stderr, "selfdoc: %s\n", EscapeControls(error.what()).c_str());
    return 1;
  }
}
