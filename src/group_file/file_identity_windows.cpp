#include "group_file/file_identity.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <optional>
#include <string>

namespace shatterwick {

namespace {

struct FileId {
    DWORD volume;
    DWORD index_high;
    DWORD index_low;
};

// Opened for its attributes only, with links followed, and without keeping anyone else out.
std::optional<FileId> file_id(QString const& path)
{
    std::wstring const name = path.toStdWString();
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
    return FileId { info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow };
}

} // namespace

bool is_same_file(QString const& first, QString const& second)
{
    auto const a = file_id(first);
    auto const b = file_id(second);
    return a && b && a->volume == b->volume && a->index_high == b->index_high && a->index_low == b->index_low;
}

} // namespace shatterwick
