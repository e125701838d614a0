#include "windows/file_identity.hpp"

#include <cstring>

namespace selfdoc {
namespace {

constexpr uint64_t UnknownVolume = 0;

}  // namespace

std::optional<FileIdentity> IdentityOf(HANDLE handle) {
  if (::GetFileType(handle) != FILE_TYPE_DISK) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information;
  if (::GetFileInformationByHandle(handle, &information)) {
    return FileIdentity{.device = information.dwVolumeSerialNumber,
                        .file = uint64_t{information.nFileIndexHigh} << 32 | information.nFileIndexLow};
  }
  // A file that wine hands over as it had it from the system below (a standard output the
  // program was started with) tells only this, and no volume.
  FILE_ID_INFO id;
  if (!::GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) return std::nullopt;
  uint64_t file = 0;
  std::memcpy(&file, id.FileId.Identifier, sizeof file);
  return FileIdentity{.device = static_cast<uint32_t>(id.VolumeSerialNumber), .file = file};
}

bool IsSameFile(const FileIdentity& first, const FileIdentity& second) {
  return first.file == second.file &&
         (first.device == second.device || first.device == UnknownVolume || second.device == UnknownVolume);
}

}  // namespace selfdoc
