// selfdoc: makes self-displaying documents (pack), reports on them (info) and takes their text
// back out (extract). This file is the command line only.
#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <new>
#include <optional>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/doc_format.hpp"
#include "base/limits.hpp"
#include "base/strings.hpp"
#include "pack/attributes.hpp"
#include "pack/commands.hpp"
#include "pack/files.hpp"
#include "pack/markdown/markdown_layout.hpp"
#include "pack/pack_error.hpp"
#include "pack/targets.hpp"
#include "pack/decode.hpp"
#include "pack/messages.hpp"

namespace {

using namespace selfdoc;

constexpr const char* MainHelp = R"(Usage: selfdoc COMMAND [ARGUMENT]...
Make self-displaying documents: executable files that carry a text behind the
program image of the selfdoc viewer and show it full-screen in the terminal.

Commands:
  pack INPUT [-o OUTPUT]
                         make OUTPUT from the text file INPUT (without -o,
                         INPUT's name without its extension)
  info FILE              show the target, viewer version, document header and
                         notices of FILE and check its data
  extract FILE [-o OUT]  write the document of FILE back as UTF-8 text

Options:
  -h, --help             show this help and exit
      --version          show the version of selfdoc and exit

An INPUT or FILE of "-" is standard input, an OUTPUT or OUT of "-" standard
output (write "./-" for a file of that name). Run 'selfdoc COMMAND --help' for
the options of a command.

Example:
  selfdoc pack notes.txt && ./notes
)";

constexpr std::size_t HelpOptionIndent = 6;   // "      --target=NAME"
constexpr std::size_t HelpTextColumn = 23;    // where the options' texts begin
constexpr std::size_t HelpLineLength = 79;

// An option's entry in the help: `option`, then `text` wrapped at blanks in the options' column.
std::string OptionHelp(std::string_view option, std::string_view text) {
  std::string help = std::string(HelpOptionIndent, ' ') + std::string(option);
  help.append(HelpTextColumn - help.size(), ' ');
  std::size_t lineLength = HelpTextColumn;
  bool lineEmpty = true;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string_view word = text.substr(at, end - at);
    if (!lineEmpty && lineLength + 1 + word.size() > HelpLineLength) {
      help += "\n" + std::string(HelpTextColumn, ' ');
      lineLength = HelpTextColumn;
      lineEmpty = true;
    }
    if (!lineEmpty) help += ' ', ++lineLength;
    help += word;
    lineLength += word.size();
    lineEmpty = false;
    at = end + 1;
  }
  return help + "\n";
}

// pack's help: the targets its --target names and the limits it states are those the packer
// knows and checks.
std::string PackHelp() {
  return R"(Usage: selfdoc pack INPUT [-o OUTPUT] [OPTION]...
Make OUTPUT, a self-displaying document: a copy of the viewer with the text of
INPUT behind its program image. OUTPUT is made executable; run it to read the
text full-screen (arrows, PgUp, PgDn, Home, End; F and A find; P prints; Esc).
Without -o, OUTPUT is INPUT's name without its extension, in the current
folder (notes for notes.txt, README for README.md, notes.exe for a Windows
viewer), named on standard error; a file of that name is never replaced.
INPUT "-" is standard input, which needs -o; with -o - the document goes to
standard output (never to a terminal), and you make the file you keep
executable yourself (chmod +x FILE).

  -o, --output=OUTPUT  the file to make; it is replaced only once it is complete
)" + OptionHelp("--target=NAME", "the machine the document is to run on: " + KnownTargetList(true) +
                                   " (default: this machine)") +
         R"(      --body=ATTR      colours of the text (default 0x1E, yellow on blue)
      --bar=ATTR       colours of the status line and the prompts
                       (default 0x70, black on light grey)
      --encoding=ENC   the encoding of INPUT: any that iconv knows (latin1,
                       cp1252, cp850, utf-16le, ...: iconv --list); cp437 takes
                       every byte but the line ends as its glyph. Without it:
                       UTF-8, or UTF-16 or UTF-32 after a byte order mark
      --charset=SET    what the document stores: auto (the default: code page
                       437 while every character has its own glyph there, then
                       UTF-8), utf-8, or cp437 (near forms for the rest)
      --tab=N          expand tabs to the next multiple of N columns (default 8);
                       0 keeps each tab as a character, shown as its glyph
      --wrap           break lines longer than the width at blanks, the
                       continuation lines indented as the first
      --width=N        the width for --wrap, or of a Markdown page (default 80)
      --markdown       lay INPUT out as Markdown, as for a name that ends in .md
                       or .markdown
      --plain          take INPUT line for line, as it stands, whatever its name
      --replace        store "?" for each character without a glyph, instead
                       of its near form (with code page 437, which it asks for)
      --strict         refuse INPUT if any character has no glyph, naming where
                       the first 20 are and how many more there are (with code
                       page 437, which it asks for)
      --stub=PATH      the viewer to copy, whatever the target; a document it
                       already carries is left behind. Without it the viewer
                       for the target is looked for beside this program
                       (selfdoc-view-NAME, or selfdoc-view for this machine),
                       then in ../lib/selfdoc/selfdoc-view-NAME from there;
                       the Windows viewer's name ends in .exe
  -h, --help           show this help and exit

INPUT's lines end with LF or CR LF, or with CR alone where the first line end
is a CR; a last line without a line end still counts. A form feed is a page
break: it ends its line, and a line of form feeds alone is one empty line. ANSI
escape sequences (colours, titles) are removed, and backspace overstrikes (the
bold and underlined letters of manual pages) become their letters.

Each character is stored as its code page 437 glyph (ASCII, accented Latin
letters, box drawing, blocks, some Greek letters and mathematical signs), after
combining accents are composed (e and U+0301 is é), while every character has
its own glyph there. From the first that has none (a letter of another script,
an emoji, ✓, “) the document is UTF-8, the text before it too, composed (NFC).
Control characters, the marks of writing direction and zero-width characters
(but the joiners and selectors of emoji) are dropped; one line on standard
error counts them and names where the first are. With --charset cp437, a
character without a glyph is stored as its near form (— as --, “” as ", … as
..., ő as o, € as EUR); one without a near form, and any other control
character, as "?"; zero-width characters are dropped; one line on standard
error counts the characters stored so and names where the first of them are.

A line holds at most )" + GroupedNumber(limits::MaxLineLength) + R"( bytes as stored (after page breaks, tab expansion
and --wrap; in code page 437 a character a byte), and a document at most
)" + GroupedNumber(limits::MaxDataSize) + R"( bytes of lines, each line's bytes and its end. The viewer scrolls
as far as column )" + std::to_string(limits::LastViewableChar) + R"( of a line; a warning names the lines with text beyond it.
Widths (--wrap, --width) count a terminal's columns: 2 for Chinese, Japanese
and Korean characters and for emoji. Text without blanks breaks between its
ideographs, but not before a closing mark (、。」）) nor after an opening one
(「（).

A binary file (a NUL in it, or the signature of an executable or of compressed
data at its start) is refused, as is text that is not UTF-8 without --encoding.

Markdown (GitHub's, with tables, task lists, autolinks, strikethrough,
footnotes, alerts and emoji shortcodes) is laid out as a page of --width
columns, counted as stored: titles boxed, paragraphs wrapped, lists with
bullets, quotes with a bar, tables drawn (HTML's too), code kept as written; the
addresses of links and images become numbered notes listed at the end, after
the footnotes, and an address is never broken across lines. Only code, tables
too wide to fit and addresses longer than the page keep longer lines. Markdown
is read whole, up to )" + std::to_string(limits::MaxMarkdownMiB) + R"( MiB (every byte counted), with tables of at most
)" + GroupedNumber(MostTableColumns) + R"( columns; --wrap is implied.

ATTR is an attribute byte in hexadecimal (0x1E or 1E), or colours by name:
"FG on BG", or "FG" alone for a black background, optionally preceded by
"blinking". Both take black, blue, green, cyan, red, magenta, brown and
light grey; FG also dark grey, light blue, light green, light cyan, light red,
light magenta, yellow and white.

Exit status: 0 on success, 1 when INPUT cannot be packed, the viewer for the
target is not there or a file cannot be read or written, 2 for a wrong command
line (an unknown target, encoding or charset among them, --strict or --replace
with --charset utf-8, and -o - to a terminal).

Examples:
  selfdoc pack README.md
  selfdoc pack notes.txt -o notes --body "white on blue" --bar 0x3F
  man -P cat ls | selfdoc pack - -o ls-manual --wrap
)";
}

constexpr const char* InfoHelp = R"(Usage: selfdoc info FILE
Show the target of the packed FILE (the machine its viewer runs on), the version
of its viewer where the viewer records it, where its program image ends, the
form of the document's head (old: DocHeader alone; extended: DocHeader and an
extension that holds the line count and the text's encoding), the head's
fields (BodyAttr, BarAttr, LineCount, the encoding, DataSize), how many bytes
follow the line data, the longest line, and whether the head is sound and the
line data matches it: if not, what is wrong and at which offset of FILE. Last,
under "notices", the copyright and licence notices that the viewer keeps in
its image, of selfdoc and of what the viewer is built from. LineCount counts
the lines as stored: after page breaks and --wrap. FILE "-" is standard input;
only the headers and the line data are read.

  -h, --help  show this help and exit

Exit status: 0 when the data matches the header, 1 when it does not, or FILE
carries no document or cannot be read, 2 for a wrong command line.
)";

constexpr const char* ExtractHelp = R"(Usage: selfdoc extract FILE [-o OUT]
Write the document carried by the packed FILE, made for any target, as UTF-8
text, to OUT or else to standard output, each line ended by LF: a UTF-8
document's text as it is stored, a code page 437 document's each character as
its glyph. FILE "-" is standard input, OUT "-" standard output.

  -o, --output=OUT  the file to write; it is replaced only once it is complete
  -h, --help        show this help and exit

The text comes back as it was stored. For UTF-8 text whose lines all end with
LF, composed (NFC, as most text is), that holds no tabs, no control characters
and no zero-width characters, pack then extract gives back the input byte for
byte. Otherwise a last line without a line end gets one, CR LF and CR come back
as LF, tabs as the blanks they were expanded to, page breaks as the line ends
they made, escape sequences and backspace overstrikes as the text they left,
lines broken by --wrap as the lines they became; with --charset cp437, near
forms as they were stored (— as --), "?" as "?", and a character stored under a
look-alike glyph (β as ß) as that glyph. A text of another encoding, code page
437 among them, comes back as UTF-8.

Exit status: 0 on success, 1 when the data does not match the header or a file
cannot be read or written, 2 for a wrong command line.
)";

int PrintHelp(const std::string& help) {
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
  WrapOption,
  WidthOption,
  ReplaceOption,
  StrictOption,
  StubOption,
  TargetOption,
  MarkdownOption,
  PlainOption,
  CharsetOption
};

// The next option from getopt_long, with a wrong one turned into a UsageError.
int NextOption(int argc, char** argv, const char* shortOptions, const option* options,
               const std::string& command) {
  // Silences getopt's own messages: main prints the UsageError in the tool's wording.
  opterr = 0;
  const int found = getopt_long(argc, argv, shortOptions, options, nullptr);
  if (found == '?') {
    // For a long option it does not know, getopt_long leaves optopt at 0, and the whole word just
    // read is quoted. An unknown letter may stand in a group such as -xo, so it is quoted by
    // itself.
    const std::string text = optopt != 0 ? std::string("-") + static_cast<char>(optopt) : argv[optind - 1];
    throw UsageError{"unrecognized option '" + text + "'", command};
  }
  // The leading ':' of each command's short options makes getopt_long report a missing value as
  // ':' instead of '?'. Such an option is the last word read, so argv[optind - 1] is the option
  // itself.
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

// A number of columns from `least` to the longest line.
int ColumnsArgument(const char* option, std::string_view text, int least) {
  int columns = 0;
  // The whole text has to be the number: "80x" leaves `end` at the x and is refused, and a number
  // too large for int comes back as an error. "-1" does parse, and then fails the test against
  // `least`.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), columns);
  if (error != std::errc() || end != text.data() + text.size() || columns < least ||
      columns > limits::MaxLineLength) {
    throw UsageError{std::string(option) + ": '" + std::string(text) + "' is not a number of columns from " +
                         std::to_string(least) + " to " + std::to_string(limits::MaxLineLength),
                     "pack"};
  }
  return columns;
}

// Returns a view of the characters it was given, not a copy. RunPack keeps it until the viewer is
// looked for, which works because optarg points into argv.
std::string_view TargetArgument(std::string_view text) {
  if (!IsKnownTarget(text)) {
    throw UsageError{"--target: '" + std::string(text) + "' is not a known target; the targets are " +
                         KnownTargetList(),
                     "pack"};
  }
  return text;
}

std::string EncodingArgument(std::string_view text) {
  // An empty name is refused before either lookup is asked. Code page 437 has its own test, as its
  // bytes are taken as glyphs and it need not be an encoding that iconv knows.
  if (!text.empty() && (IsCp437(text) || IsKnownEncoding(text))) return std::string(text);
  throw UsageError{"--encoding: '" + std::string(text) + "' is not an encoding that iconv knows (iconv --list names them)",
                   "pack"};
}

Charset CharsetArgument(std::string_view text) {
  if (text == "auto") return Charset::Auto;
  if (text == "utf-8" || text == "utf8") return Charset::Utf8;
  if (text == "cp437") return Charset::Cp437;
  throw UsageError{"--charset: '" + std::string(text) + "' is not a charset: give auto, utf-8 or cp437", "pack"};
}

// --strict and --replace are code page 437's: they ask for it.
Charset CharsetForGlyphMode(std::optional<Charset> charset, GlyphMode mode) {
  if (mode == GlyphMode::NearForms) return charset.value_or(Charset::Auto);
  if (charset == Charset::Utf8) {
    throw UsageError{std::string(mode == GlyphMode::Strict ? "--strict" : "--replace") +
                         " is for code page 437, not --charset utf-8, which stores every character",
                     "pack"};
  }
  return Charset::Cp437;
}

// NearForms doubles as "neither option yet". So --strict twice passes, while --strict after
// --replace, or the other way round, is refused.
GlyphMode GlyphModeArgument(GlyphMode current, GlyphMode wanted) {
  if (current != GlyphMode::NearForms && current != wanted) {
    throw UsageError{"--replace and --strict exclude each other", "pack"};
  }
  return wanted;
}

// Markdown, by the name of a file: "*.md" or "*.markdown", in any case.
bool IsMarkdownName(std::string_view path) {
  std::string lower(path);
  // tolower is undefined for negative values other than EOF, which the bytes of a UTF-8 name can
  // be where char is signed; hence the cast.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.ends_with(".md") || lower.ends_with(".markdown");
}

// The single FILE argument that remains after the options.
std::string OneOperand(int argc, char** argv, const char* what, const std::string& command) {
  // Reads optind, so it may be called only once NextOption has returned -1. By then getopt_long
  // has moved the operands behind the options, so that `pack notes.txt -o notes` leaves optind at
  // notes.txt.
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
      {"wrap", no_argument, nullptr, WrapOption},
      {"width", required_argument, nullptr, WidthOption},
      {"replace", no_argument, nullptr, ReplaceOption},
      {"strict", no_argument, nullptr, StrictOption},
      {"stub", required_argument, nullptr, StubOption},
      {"target", required_argument, nullptr, TargetOption},
      {"markdown", no_argument, nullptr, MarkdownOption},
      {"plain", no_argument, nullptr, PlainOption},
      {"charset", required_argument, nullptr, CharsetOption},
      {"help", no_argument, nullptr, 'h'},
      {nullptr, 0, nullptr, 0},
  };
  PackRequest request;
  std::optional<bool> markdown;
  std::string_view target = HostTarget();
  TextOptions& text = request.text;
  bool wrap = false;
  std::optional<int> width;
  std::optional<Charset> charset;
  for (int found; (found = NextOption(argc, argv, ":o:h", options, "pack")) != -1;) {
    switch (found) {
      case 'o': request.output = optarg; break;
      case BodyOption: request.bodyAttr = AttrArgument("--body", optarg); break;
      case BarOption: request.barAttr = AttrArgument("--bar", optarg); break;
      case TabOption: text.tabWidth = ColumnsArgument("--tab", optarg, 0); break;
      case EncodingOption: text.encoding = EncodingArgument(optarg); break;
      case WrapOption: wrap = true; break;
      case WidthOption: width = ColumnsArgument("--width", optarg, 1); break;
      case ReplaceOption: text.glyphs = GlyphModeArgument(text.glyphs, GlyphMode::Replace); break;
      case StrictOption: text.glyphs = GlyphModeArgument(text.glyphs, GlyphMode::Strict); break;
      case StubOption: request.stub = optarg; break;
      case TargetOption: target = TargetArgument(optarg); break;
      case MarkdownOption: markdown = true; break;
      case PlainOption: markdown = false; break;
      case CharsetOption: charset = CharsetArgument(optarg); break;
      case 'h': return PrintHelp(PackHelp());
    }
  }
  text.charset = CharsetForGlyphMode(charset, text.glyphs);
  request.input = OneOperand(argc, argv, "INPUT", "pack");
  if (request.output.empty() && request.input == StandardStream) {
    throw UsageError{"missing -o OUTPUT: standard input has no name to name the document after", "pack"};
  }
  text.markdown = markdown.value_or(IsMarkdownName(request.input));
  if (width && !wrap && !text.markdown) {
    throw UsageError{"--width is the width for --wrap or of a Markdown page: give --wrap or --markdown too",
                     "pack"};
  }
  if (wrap || text.markdown) text.wrapWidth = width.value_or(DefaultWrapWidth);  // Markdown implies --wrap
  if (request.output == StandardStream && StandardOutputIsTerminal()) {
    throw UsageError{"a document is not written to a terminal; give -o FILE", "pack"};
  }
  if (request.stub.empty()) {
    if (target.empty()) throw UsageError{"give --target NAME: one of " + KnownTargetList(), "pack"};
    request.stub = FindStub(target, ProgramDirectory());
  }
  for (const std::string& note : Pack(request)) std::fprintf(stderr, "selfdoc: %s\n", EscapeControls(note).c_str());
  return 0;
}

int RunInfo(int argc, char** argv) {
  static const option options[] = {{"help", no_argument, nullptr, 'h'}, {nullptr, 0, nullptr, 0}};
  for (int found; (found = NextOption(argc, argv, ":h", options, "info")) != -1;) {
    if (found == 'h') return PrintHelp(InfoHelp);
  }
  // False from Info gives status 1, the same as main gives for a PackError, so a script cannot
  // tell the two apart by the status alone.
  return Info(OneOperand(argc, argv, "FILE", "info")) ? 0 : 1;
}

int RunExtract(int argc, char** argv) {
  static const option options[] = {{"output", required_argument, nullptr, 'o'},
                                   {"help", no_argument, nullptr, 'h'},
                                   {nullptr, 0, nullptr, 0}};
  // Without -o the text goes to standard output, by the same name a user can give. Unlike pack,
  // this command does not ask whether that is a terminal, since what it writes is text.
  std::string output(StandardStream);
  // A repeated -o replaces the earlier one. The options are read to their end before Extract runs,
  // so with --help among them nothing is extracted.
  for (int found; (found = NextOption(argc, argv, ":o:h", options, "extract")) != -1;) {
    if (found == 'o') output = optarg;
    if (found == 'h') return PrintHelp(ExtractHelp);
  }
  Extract(OneOperand(argc, argv, "FILE", "extract"), output);
  return 0;
}

// Picks the command by the first word alone, so `selfdoc --help pack` shows the general help and
// `selfdoc pack --help` that of pack. The general options are compared as plain words; getopt_long
// first runs inside a command, so optind still has its starting value there.
int RunCommand(int argc, char** argv) {
  if (argc < 2) throw UsageError{"missing command", ""};
  const std::string_view command = argv[1];
  if (command == "-h" || command == "--help") return PrintHelp(MainHelp);
  if (command == "--version") return PrintVersion();
  // Each command parses its own options, with the command's name standing as argv[0].
  if (command == "pack") return RunPack(argc - 1, argv + 1);
  // getopt_long begins at index 1, which after the shift is the first word behind the command's
  // name.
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
  } catch (const std::bad_alloc&) {
    std::fputs("selfdoc: not enough memory\n", stderr);
    return 1;
  }
}
