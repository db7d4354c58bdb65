#include "group_file/file_identity.h"

#include "group_file/long_path.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstring>
#include <string>

namespace shatterwick {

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
    FileIdentity identity {};
    // The 128-bit id with the volume's 64-bit serial number; a file system that has no such id
    // gives its 64-bit index, as NTFS's own 128-bit ids hold it.
    FILE_ID_INFO id {};
    bool known = GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id);
    if (known) {
        identity.device = id.VolumeSerialNumber;
        std::memcpy(identity.index.data(), id.FileId.Identifier, sizeof id.FileId.Identifier);
    } else {
        BY_HANDLE_FILE_INFORMATION info {};
        known = GetFileInformationByHandle(handle, &info);
        identity.device = info.dwVolumeSerialNumber;
        identity.index = { (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow, 0 };
    }
    CloseHandle(handle);
    if (!known)
        return std::nullopt;
    return identity;
}

} // namespace shatterwick
