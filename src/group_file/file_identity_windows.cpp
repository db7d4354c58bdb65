#include "group_file/file_identity.h"

#include "group_file/long_path.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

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
    BY_HANDLE_FILE_INFORMATION info {};
    bool const known = GetFileInformationByHandle(handle, &info);
    CloseHandle(handle);
    if (!known)
        return std::nullopt;
    return FileIdentity { info.dwVolumeSerialNumber,
        (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow, info.nNumberOfLinks };
}

} // namespace shatterwick
