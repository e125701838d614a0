// An object on the heap with one owner, deleted when its owner goes. The viewer's own, since the
// C++ library's std::unique_ptr comes with <memory>, which also brings in the library's streams
// and atomic waits: those are configured for glibc and do not build on musl, the stubs' C library.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

namespace selfdoc {

template <class T>
class Owned {
 public:
  Owned() = default;
  Owned(std::nullptr_t) {}  // NOLINT: null converts as it does to a pointer
  explicit Owned(T* object) : object_(object) {}
  template <class Derived, class = std::enable_if_t<std::is_convertible_v<Derived*, T*>>>
  Owned(Owned<Derived>&& other) : object_(std::exchange(other.object_, nullptr)) {}  // NOLINT: as a pointer converts
  Owned(Owned&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) {
      delete object_;
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  ~Owned() { delete object_; }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  friend bool operator==(const Owned& owned, std::nullptr_t) { return owned.object_ == nullptr; }

 private:
  template <class>
  friend class Owned;

  T* object_ = nullptr;
};

template <class T, class... Arguments>
Owned<T> MakeOwned(Arguments&&... arguments) {
  return Owned<T>(new T(std::forward<Arguments>(arguments)...));
}

}  // namespace selfdoc
