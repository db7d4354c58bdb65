// The Windows back-end of ReplacementFile. The temporary file is open to no one else while it is
// written, and it is renamed onto the name through its own handle, so that no other program can
// come between its last byte and the rename. A program that holds the earlier file open without
// letting others delete it (virus scanners, the search indexer and sync clients do so for a
// moment) stops the rename: it is tried again for a few seconds in all.

#include "group_file/replacement_file.h"

#include "group_file/file_identity.h"
#include "group_file/final_name_windows.h"
#include "group_file/temporary_name.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace shatterwick {

struct ReplacementFile::PlatformState {
    // False where nothing can be written: no file open, and none left to write over in place.
    bool ready();
    // Undoes a save never committed, or refused; see ReplacementFile::abandon for `between_steps`.
    void abandon(std::function<void()> const& between_steps = {});

    // The name replaced, and what stood there when the save began, read through one handle.
    std::optional<FinalName> found;
    std::wstring target;
    std::wstring temporary; // The name the file is written under until the rename.
    HANDLE handle { INVALID_HANDLE_VALUE };
    std::size_t unflushed { 0 };
    // Writing the earlier file itself, where the folder's rights let this user write files but
    // not create them. It is opened when the first bytes come, after refuse_if_it_replaces() has
    // had its say, so that a file the save may not replace is never opened for writing.
    bool in_place { false };
    bool emptied { false }; // In place: the earlier bytes are gone, and the new ones go in.
};

namespace {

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

// Cuts the open file short by a step at a time, with `between_steps` after each, down to its
// last step: what each step frees is freed at once, and what is left the close frees.
void cut_down(HANDLE handle, std::function<void()> const& between_steps)
{
    constexpr LONGLONG step = LONGLONG { 64 } << 20;
    LARGE_INTEGER size {};
    if (!between_steps || !GetFileSizeEx(handle, &size))
        return;
    for (LONGLONG left = size.QuadPart - step; left > 0; left -= step) {
        FILE_END_OF_FILE_INFO end {};
        end.EndOfFile.QuadPart = left;
        if (!SetFileInformationByHandle(handle, FileEndOfFileInfo, &end, sizeof end))
            return;
        between_steps();
    }
}

// Removes the open file `name`. Where the file system takes the name away at once (POSIX
// semantics, NTFS since Windows 10 1709), the close, which frees what was written, goes to a
// thread of its own: on a large file it takes a long moment in which the window could not answer,
// and a Cancel late in a large save would wait for it. Where the name stays until the close (other
// file systems, Wine), the file goes when it is closed, here, cut down first in steps with
// `between_steps` after each.
void discard(HANDLE handle, std::wstring const& name, std::function<void()> const& between_steps = {})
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
    cut_down(handle, between_steps);
    CloseHandle(handle);
}

// True where the save may not go on: the name holds a folder or a read-only file.
bool save_refused(FinalName const& target)
{
    return target.file && (target.file->dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0;
}

// The earlier file, opened to be written over, if it is still the file on a disk that was seen and
// has no other name, whose file the text would go into too; INVALID_HANDLE_VALUE if not. Readers
// may still open it meanwhile.
HANDLE open_in_place(FinalName const& target)
{
    HANDLE const handle = CreateFileW(
        target.path().c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return handle;
    BY_HANDLE_FILE_INFORMATION info {};
    std::optional<FileIdentity> const opened = identity_of_open_file(handle);
    if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info)
        || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || info.nNumberOfLinks != 1 || !opened
        || !target.identity || !opened->same_file(*target.identity)) {
        CloseHandle(handle);
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}

} // namespace

bool ReplacementFile::PlatformState::ready()
{
    if (handle == INVALID_HANDLE_VALUE && in_place) {
        handle = open_in_place(*found);
        in_place = handle != INVALID_HANDLE_VALUE;
    }
    return handle != INVALID_HANDLE_VALUE;
}

void ReplacementFile::PlatformState::abandon(std::function<void()> const& between_steps)
{
    bool const written_in_place = std::exchange(in_place, false);
    if (handle == INVALID_HANDLE_VALUE)
        return;
    HANDLE const file = std::exchange(handle, INVALID_HANDLE_VALUE);
    // The temporary file goes, and the name keeps what it had. Written in place, the file cannot
    // have its earlier bytes back; it is left empty rather than cut short, so that no part of a
    // text passes for the whole.
    if (written_in_place) {
        if (emptied)
            empty(file);
        CloseHandle(file);
        return;
    }
    discard(file, temporary, between_steps);
}

ReplacementFile::ReplacementFile(QString const& path)
    : platform(std::make_unique<PlatformState>())
{
    platform->found = final_name(path);
    std::optional<FinalName> const& target = platform->found;
    if (!target || save_refused(*target))
        return;
    platform->target = target->path();
    bool too_long = false;
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < 16 && platform->handle == INVALID_HANDLE_VALUE; ++attempt) {
        platform->temporary = target->folder + L'\\' + temporary_name(target->name, too_long);
        platform->handle = CreateFileW(platform->temporary.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
            FILE_ATTRIBUTE_NORMAL, nullptr);
        error = platform->handle == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
        if ((error == ERROR_FILENAME_EXCED_RANGE || error == ERROR_INVALID_NAME) && !too_long)
            too_long = true;
        else if (error != ERROR_SUCCESS && error != ERROR_FILE_EXISTS)
            break;
    }
    // Rights that let this user write files but not create them: the earlier file is written
    // over instead, opened by the first write (or the commit of an empty text) and emptied only
    // once the first bytes come.
    platform->in_place = platform->handle == INVALID_HANDLE_VALUE && error == ERROR_ACCESS_DENIED && target->file;
}

ReplacementFile::~ReplacementFile()
{
    platform->abandon();
}

void ReplacementFile::abandon(std::function<void()> const& between_steps)
{
    platform->abandon(between_steps);
}

bool ReplacementFile::refuse_if_it_replaces(QString const& kept)
{
    if (!is_open())
        return true;
    FinalName const& target = *platform->found;
    if (!target.file)
        return false; // A new name replaces nothing.
    auto const kept_file = file_identity(kept);
    bool const refused = !target.identity || !kept_file || target.identity->same_file(*kept_file);
    if (refused)
        platform->abandon();
    return refused;
}

bool ReplacementFile::is_open() const
{
    return platform->handle != INVALID_HANDLE_VALUE || platform->in_place;
}

bool ReplacementFile::write(char const* data, std::size_t size)
{
    if (!platform->ready())
        return false;
    if (platform->in_place && !platform->emptied && size > 0) {
        if (!empty(platform->handle))
            return false;
        platform->emptied = true;
    }
    while (size > 0) {
        DWORD const chunk = static_cast<DWORD>(std::min<std::size_t>(size, std::size_t { 1 } << 30));
        DWORD written = 0;
        if (!WriteFile(platform->handle, data, chunk, &written, nullptr) || written == 0)
            return false;
        data += written;
        size -= written;
        platform->unflushed += written;
    }
    if (platform->unflushed >= sync_interval_bytes) {
        if (!FlushFileBuffers(platform->handle))
            return false;
        platform->unflushed = 0;
    }
    return true;
}

bool ReplacementFile::commit(InterruptibleWait const& pause)
{
    if (!platform->ready())
        return false;
    HANDLE const handle = std::exchange(platform->handle, INVALID_HANDLE_VALUE);
    if (std::exchange(platform->in_place, false)) {
        // An empty text empties the file too; a file whose bytes may not all be on the disk is
        // left empty.
        bool const written = (platform->emptied || empty(handle)) && FlushFileBuffers(handle);
        if (!written)
            empty(handle);
        CloseHandle(handle);
        return written;
    }
    if (!FlushFileBuffers(handle)) {
        discard(handle, platform->temporary);
        return false;
    }
    bool renamed = rename_onto(handle, platform->target);
    DWORD error = renamed ? ERROR_SUCCESS : GetLastError(); // Before a pause can change it.
    for (std::size_t tries = 0; !renamed && tries < pauses_ms.size() && is_held_by_another_program(error); ++tries) {
        auto const wait = std::chrono::milliseconds(pauses_ms[tries]);
        if (!pause)
            std::this_thread::sleep_for(wait);
        else if (!pause(wait))
            break;
        renamed = rename_onto(handle, platform->target);
        error = renamed ? ERROR_SUCCESS : GetLastError();
    }
    if (!renamed) {
        discard(handle, platform->temporary);
        return false;
    }
    // The flushed file is under its name already: a handle that fails to close does not unsave it.
    CloseHandle(handle);
    return true;
}

} // namespace shatterwick
