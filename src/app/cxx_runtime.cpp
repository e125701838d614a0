// What the C++ library's headers call at link time, for the viewer stubs, which link no C++
// library: memory from the C library, and an end of the program where the library would throw.
// The viewer catches nothing, so a failed allocation or a length past a container's limit ends
// it as an uncaught exception did: abort(), whose signal handler gives the terminal back. One
// thread, so a static's guard needs no lock. Built into the stubs only (cmake/Stub.cmake).
#include <bits/functexcept.h>

#include <cstdint>
#include <cstdlib>
#include <new>

void* operator new(std::size_t size) {
  if (void* block = std::malloc(size > 0 ? size : 1)) return block;
  std::abort();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace std {

void __throw_bad_alloc() { abort(); }
void __throw_bad_array_new_length() { abort(); }
void __throw_length_error(const char*) { abort(); }
void __throw_logic_error(const char*) { abort(); }
void __throw_out_of_range_fmt(const char*, ...) { abort(); }
void __throw_bad_function_call() { abort(); }

}  // namespace std

extern "C" {

// A function-local static with a dynamic initialiser: the guard's first byte says it is done.
int __cxa_guard_acquire(std::uint64_t* guard) { return *reinterpret_cast<char*>(guard) == 0; }
void __cxa_guard_release(std::uint64_t* guard) { *reinterpret_cast<char*>(guard) = 1; }

void __cxa_pure_virtual() { abort(); }

}  // extern "C"
