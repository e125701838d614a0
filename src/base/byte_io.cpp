#include "base/byte_io.hpp"

#include "base/runtime_error.hpp"

namespace selfdoc {

void ByteSource::ReadExactly(void* dest, std::size_t count) {
  auto* bytes = static_cast<uint8_t*>(dest);
  while (count > 0) {
    const std::size_t n = ReadUpTo(bytes, count);
    if (n == 0) EndWithRuntimeError({errors::ShortRead, 0});
    bytes += n;
    count -= n;
  }
}

}  // namespace selfdoc
