#include "pack/markdown/parser_memory.hpp"

#include <cstdlib>
#include <new>

namespace selfdoc {
namespace {

void* Calloc(std::size_t count, std::size_t size) {
  void* block = std::calloc(count, size);
  if (block == nullptr && count != 0 && size != 0) throw std::bad_alloc();
  return block;
}

void* Realloc(void* block, std::size_t size) {
  void* grown = std::realloc(block, size);
  if (grown == nullptr && size != 0) throw std::bad_alloc();
  return grown;
}

void Free(void* block) { std::free(block); }

}  // namespace

cmark_mem* ParserMemory() {
  static cmark_mem memory{Calloc, Realloc, Free};
  return &memory;
}

}  // namespace selfdoc
