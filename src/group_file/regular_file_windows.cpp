#include "group_file/regular_file.h"

#include "group_file/long_path.h"

#include <QFile>
#include <QString>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <fcntl.h>
#include <io.h>

namespace shatterwick {

// Shared as the toolkit's own files share a file opened for reading: others may read and write it
// meanwhile, but not delete it.
bool open_regular_file(QFile& file, QString const& path)
{
    HANDLE const handle = CreateFileW(long_path(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return false;
    }
    // A descriptor of the C library in binary mode, as the toolkit reads through; closing it
    // closes the handle.
    int const descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY);
    if (descriptor < 0) {
        CloseHandle(handle);
        return false;
    }
    if (!file.open(descriptor, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        _close(descriptor);
        return false;
    }
    return true;
}

} // namespace shatterwick
