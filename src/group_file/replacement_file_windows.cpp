// The Windows back-end of ReplacementFile. The temporary file is open to no one else while it is
// written, and it is renamed onto the name through its own handle, so that no other program can
// come between its last byte and the rename. A program that holds the earlier file open without
// letting others delete it (virus scanners, the search indexer and sync clients do so for a
// moment) stops the rename: it is tried again for a few seconds in all.

#include "group_file/replacement_file.h"

#include "group_file/file_identity.h"
#include "group_file/long_path.h"

#include <QFileInfo>
#include <QRandomGenerator>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace shatterwick {

struct ReplacementFile::Native {
    std::wstring target;
    std::wstring temporary; // The name the file is written under until the rename.
    HANDLE handle { INVALID_HANDLE_VALUE };
    std::size_t unflushed { 0 };
    // Writing the earlier file itself, where the folder's rights let this user write files but
    // not create them.
    bool in_place { false };
    bool emptied { false }; // In place: the earlier bytes are gone, and the new ones go in.
};

namespace {

// The bytes written but not yet flushed to the disk are kept below this, so that the flush at the
// commit, one call that nothing interrupts, has little left to do.
constexpr std::size_t unflushed_bytes = std::size_t { 32 } << 20;

// Short waits that grow, about 3.6 s in all: long enough for a scan of a file just seen, short
// enough that a lock that lasts soon ends in the save's error.
constexpr std::array<int, 12> pauses_ms { 10, 20, 40, 80, 160, 320, 500, 500, 500, 500, 500, 500 };

bool is_held_by_another_program(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}

// Renames the open file onto `target`, replacing what is there.
bool rename_onto(HANDLE handle, std::wstring const& target)
{
    std::size_t const name_bytes = target.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + name_bytes);
    auto* const info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(name_bytes);
    std::memcpy(info->FileName, target.data(), name_bytes);
    return SetFileInformationByHandle(handle, FileRenameInfo, info, static_cast<DWORD>(buffer.size()));
}

// Cuts the open file to nothing.
bool empty(HANDLE handle)
{
    LARGE_INTEGER start {};
    return SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) && SetEndOfFile(handle);
}

// Removes the open file `name`. Where the file system takes the name away at once (POSIX
// semantics, NTFS since Windows 10 1709), the close, which frees what was written, goes to a
// thread of its own: on a large file it takes a long moment in which the window could not answer,
// and a Cancel late in a large save would wait for it. Where the name stays until the close (other
// file systems, Wine), the file goes when it is closed, here.
void discard(HANDLE handle, std::wstring const& name)
{
    // FileDispositionInfoEx and its flags, of Windows 10 1607 on, which the headers show only to a
    // newer target than the one built for.
    constexpr auto disposition_info_ex = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
    struct {
        DWORD flags;
    } at_once { 0x1 | 0x2 }; // Delete, with POSIX semantics.
    if (SetFileInformationByHandle(handle, disposition_info_ex, &at_once, sizeof at_once)
        && GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES) {
        try {
            std::thread([handle] { CloseHandle(handle); }).detach();
            return;
        } catch (...) {
        }
    } else {
        FILE_DISPOSITION_INFO on_close {};
        on_close.DeleteFile = TRUE;
        SetFileInformationByHandle(handle, FileDispositionInfo, &on_close, sizeof on_close);
    }
    CloseHandle(handle);
}

} // namespace

ReplacementFile::ReplacementFile(QString const& path)
    : native(std::make_unique<Native>())
{
    QString const target = replaced_name(path);
    native->target = long_path(target);
    // "NAME.XXXXXX" beside the name, which a user recognises should a power cut leave it; a name too
    // long for that gets "shatterwick.XXXXXX" in its folder instead.
    QString stem = target;
    // The name may be 255 UTF-16 units long; Wine on Linux says only that the file was not found.
    if (QFileInfo(target).fileName().size() + 7 > 255)
        stem = QFileInfo(target).path() + "/shatterwick";
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < 16 && native->handle == INVALID_HANDLE_VALUE; ++attempt) {
        QString const temporary
            = stem + QString(".%1").arg(QRandomGenerator::global()->bounded(0x1000000u), 6, 16, QChar('0'));
        native->temporary = long_path(temporary);
        native->handle = CreateFileW(
            native->temporary.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        error = native->handle == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
        bool const too_long = error == ERROR_FILENAME_EXCED_RANGE || error == ERROR_INVALID_NAME;
        if (too_long && stem == target)
            stem = QFileInfo(target).path() + "/shatterwick";
        else if (error != ERROR_SUCCESS && error != ERROR_FILE_EXISTS)
            break;
    }
    // Rights that let this user write files but not create them: the earlier file is written
    // over instead, emptied only once the first bytes come. Readers may still open it meanwhile.
    DWORD const attributes = GetFileAttributesW(native->target.c_str());
    bool const earlier_file = attributes != INVALID_FILE_ATTRIBUTES
        && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    if (native->handle == INVALID_HANDLE_VALUE && error == ERROR_ACCESS_DENIED && earlier_file) {
        native->handle = CreateFileW(native->target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
            FILE_ATTRIBUTE_NORMAL, nullptr);
        native->in_place = native->handle != INVALID_HANDLE_VALUE;
    }
}

ReplacementFile::~ReplacementFile()
{
    if (native->handle == INVALID_HANDLE_VALUE)
        return;
    // Never committed: the temporary file goes, and the name keeps what it had. Written in place,
    // the file cannot have its earlier bytes back; it is left empty rather than cut short, so that
    // no part of a text passes for the whole.
    if (native->in_place) {
        if (native->emptied)
            empty(native->handle);
        CloseHandle(native->handle);
        return;
    }
    discard(native->handle, native->temporary);
}

bool ReplacementFile::is_open() const
{
    return native->handle != INVALID_HANDLE_VALUE;
}

bool ReplacementFile::write(char const* data, std::size_t size)
{
    if (is_open() && native->in_place && !native->emptied && size > 0) {
        if (!empty(native->handle))
            return false;
        native->emptied = true;
    }
    while (is_open() && size > 0) {
        DWORD const chunk = static_cast<DWORD>(std::min<std::size_t>(size, std::size_t { 1 } << 30));
        DWORD written = 0;
        if (!WriteFile(native->handle, data, chunk, &written, nullptr) || written == 0)
            return false;
        data += written;
        size -= written;
        native->unflushed += written;
    }
    if (!is_open())
        return false;
    if (native->unflushed >= unflushed_bytes) {
        if (!FlushFileBuffers(native->handle))
            return false;
        native->unflushed = 0;
    }
    return true;
}

bool ReplacementFile::commit(RetryPause const& pause)
{
    if (!is_open())
        return false;
    HANDLE const handle = native->handle;
    native->handle = INVALID_HANDLE_VALUE;
    if (native->in_place) {
        // An empty text empties the file too; a file whose bytes may not all be on the disk is
        // left empty.
        bool const written = (native->emptied || empty(handle)) && FlushFileBuffers(handle);
        if (!written)
            empty(handle);
        CloseHandle(handle);
        return written;
    }
    if (!FlushFileBuffers(handle)) {
        discard(handle, native->temporary);
        return false;
    }
    bool renamed = rename_onto(handle, native->target);
    DWORD error = renamed ? ERROR_SUCCESS : GetLastError(); // Before a pause can change it.
    for (std::size_t tries = 0; !renamed && tries < pauses_ms.size() && is_held_by_another_program(error); ++tries) {
        auto const wait = std::chrono::milliseconds(pauses_ms[tries]);
        if (!pause)
            std::this_thread::sleep_for(wait);
        else if (!pause(wait))
            break;
        renamed = rename_onto(handle, native->target);
        error = renamed ? ERROR_SUCCESS : GetLastError();
    }
    if (!renamed) {
        discard(handle, native->temporary);
        return false;
    }
    // The flushed file is under its name already: a handle that fails to close does not unsave it.
    CloseHandle(handle);
    return true;
}

} // namespace shatterwick
