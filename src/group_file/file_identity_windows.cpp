#include "group_file/file_identity.h"

#include "group_file/final_name_windows.h"
#include "group_file/long_path.h"

#include <cstring>
#include <string>

namespace shatterwick {

std::optional<FileIdentity> identity_of_open_file(HANDLE handle)
{
    FileIdentity identity {};
    // The 128-bit id with the volume's 64-bit serial number; a file system that has no such id
    // gives its 64-bit index, as NTFS's own 128-bit ids hold it.
    FILE_ID_INFO id {};
    if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
        identity.device = id.VolumeSerialNumber;
        std::memcpy(identity.index.data(), id.FileId.Identifier, sizeof id.FileId.Identifier);
        return identity;
    }
    BY_HANDLE_FILE_INFORMATION info {};
    if (!GetFileInformationByHandle(handle, &info))
        return std::nullopt;
    identity.device = info.dwVolumeSerialNumber;
    identity.index = { (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow, 0 };
    return identity;
}

// Opened for its attributes only, with links followed, and without keeping anyone else out; in the
// long form, so that a path past MAX_PATH is read as well as any other.
std::optional<FileIdentity> file_identity(QString const& path)
{
    std::wstring const name = long_path(path);
    HANDLE const handle
        = CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    auto const identity = identity_of_open_file(handle);
    CloseHandle(handle);
    return identity;
}

} // namespace shatterwick
