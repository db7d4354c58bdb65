/*
 * Opens a path through CreateFileW and keeps the handle and size only once the type and size
 * checks pass; reads then move the handle's own position forward until close() or the destructor
 * releases it.
 */
#include "group_file/regular_file.h"

#include "group_file/long_path.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>

namespace shatterwick {

// Shared as the toolkit's own files share a file opened for reading: others may read and write it
// meanwhile, but not delete it.
RegularFile::RegularFile(QString const& path)
{
    HANDLE const opened = CreateFileW(long_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE)
        return;
    LARGE_INTEGER bytes {};
    // A pipe or character device can open without error, so the type is checked on the handle
    // itself; returning here leaves is_open() false.
    if (GetFileType(opened) != FILE_TYPE_DISK || !GetFileSizeEx(opened, &bytes)) {
        CloseHandle(opened);
        return;
    }
    handle = reinterpret_cast<std::intptr_t>(opened);
    file_size = static_cast<std::uint64_t>(std::max<LONGLONG>(bytes.QuadPart, 0));
}

RegularFile::~RegularFile()
{
    close();
}

std::int64_t RegularFile::read(char* data, std::size_t size)
{
    DWORD got = 0;
    // ReadFile counts in 32 bits: uncapped, a 4 GiB request would be cast to 0 and look like the
    // end. A 3 GiB request yields at most 1 GiB, so callers must loop.
    if (!is_open()
        || !ReadFile(reinterpret_cast<HANDLE>(handle), data,
            static_cast<DWORD>(std::min<std::size_t>(size, std::size_t { 1 } << 30)), &got, nullptr))
        return -1;
    return got;
}

bool RegularFile::close()
{
    if (!is_open())
        return true;
    HANDLE const opened = reinterpret_cast<HANDLE>(handle);
    // Cleared before the close, so that the destructor never closes the same handle twice, even
    // after a failure.
    handle = closed;
    return CloseHandle(opened) != 0;
}

} // namespace shatterwick
