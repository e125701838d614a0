# Writes the C++ table of emoji shortcodes from their data (third_party/gemoji/shortcodes.tsv):
#   cmake -DDATA=shortcodes.tsv -DOUTPUT=emoji_table.cpp -P EmojiTable.cmake
# Each emoji is written as the escapes of its UTF-8 bytes, the table sorted by shortcode for a
# binary search (pack/markdown/emoji.cpp).
cmake_path(GET DATA FILENAME data_name)
file(STRINGS "${DATA}" lines ENCODING UTF-8 REGEX "^[^#]")
list(SORT lines)
set(rows "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^([a-z0-9_+-]+)\t(.+)$")
    message(FATAL_ERROR "${DATA}: not a shortcode, a tab and an emoji: '${line}'")
  endif()
  set(name "${CMAKE_MATCH_1}")
  string(HEX "${CMAKE_MATCH_2}" hex)
  string(REGEX REPLACE "(..)" "\\\\x\\1" bytes "${hex}")
  string(APPEND rows "      {\"${name}\", \"${bytes}\"},\n")
endforeach()
file(WRITE "${OUTPUT}"
"// Made from ${data_name} by cmake/EmojiTable.cmake; not to be edited.
#include \"pack/markdown/emoji.hpp\"

namespace selfdoc {

std::span<const EmojiShortcode> EmojiShortcodes() {
  static constexpr EmojiShortcode Table[] = {
${rows}  };
  return Table;
}

}  // namespace selfdoc
")
