/*
 * Keeps a plain pointer to the run's backend without owning it; InstallBackend must come before
 * CurrentBackend, which dereferences it.
 */
#include "platform/backend.hpp"

namespace selfdoc {
namespace {
Backend* installed = nullptr;
}

Backend& CurrentBackend() { return *installed; }
void InstallBackend(Backend* backend) { installed = backend; }

}  // namespace selfdoc
