#include "windows/file_identity.hpp"

namespace selfdoc {

std::optional<FileIdentity> IdentityOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information;
  if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &information)) {
    return std::nullopt;
  }
  return FileIdentity{.device = information.dwVolumeSerialNumber,
                      .file = uint64_t{information.nFileIndexHigh} << 32 | information.nFileIndexLow};
}

}  // namespace selfdoc
