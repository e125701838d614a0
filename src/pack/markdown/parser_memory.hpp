// The memory the parser allocates: the C library's, but where it runs out the parser's own
// allocator would abort the process, this one throws std::bad_alloc, which the parser's C code
// passes on unchanged, so that the pack ends with a message.
#pragma once

#include <cmark-gfm.h>

namespace selfdoc {

cmark_mem* ParserMemory();

}  // namespace selfdoc
