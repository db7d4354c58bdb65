#include "group_file/final_name_windows.h"

#include "group_file/long_path.h"

#include <vector>

namespace shatterwick {

namespace {

// Opened for its attributes only, links followed, keeping no one else out; a folder too.
HANDLE open_for_attributes(std::wstring const& path)
{
    return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The path of the file open on `handle` as the system names it, links resolved, in the long form
// (\\?\C:\... or \\?\UNC\...; \\?\Volume{...}\... for a volume without a drive letter); empty if
// the system gives none. Some network servers cannot normalise a name: the name as opened serves.
std::wstring final_path_of(HANDLE handle)
{
    // Room for the longest path the system has, so that one call serves: Wine does not always say
    // how much room a long path needs.
    std::vector<wchar_t> buffer(std::size_t { 1 } << 15);
    constexpr DWORD forms[] = { FILE_NAME_NORMALIZED | VOLUME_NAME_DOS, FILE_NAME_OPENED | VOLUME_NAME_DOS,
        FILE_NAME_NORMALIZED | VOLUME_NAME_GUID };
    for (DWORD const form : forms) {
        DWORD const size = GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()), form);
        if (size > 0 && size < buffer.size())
            return std::wstring(buffer.data(), size);
    }
    return {};
}

// True where the name itself is a link (a reparse point), which a rename onto the name would
// replace instead of the file it leads to.
bool is_link(std::wstring const& path)
{
    DWORD const attributes = GetFileAttributesW(path.c_str());
    return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// `path` cut at its last backslash; nullopt where there is none, or nothing after it.
std::optional<std::pair<std::wstring, std::wstring>> split_at_last_backslash(std::wstring const& path)
{
    std::size_t const backslash = path.rfind(L'\\');
    if (backslash == std::wstring::npos || backslash + 1 == path.size())
        return std::nullopt;
    return std::pair { path.substr(0, backslash), path.substr(backslash + 1) };
}

} // namespace

std::optional<FinalName> final_name(QString const& path)
{
    std::wstring const given = long_path(path);
    HANDLE const handle = open_for_attributes(given);
    if (handle != INVALID_HANDLE_VALUE) {
        BY_HANDLE_FILE_INFORMATION info {};
        bool const on_disk = GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info);
        std::wstring final_path = on_disk ? final_path_of(handle) : std::wstring();
        auto const identity = on_disk ? identity_of_open_file(handle) : std::nullopt;
        CloseHandle(handle);
        if (on_disk && final_path.empty() && !is_link(given))
            final_path = given;
        auto const parts = split_at_last_backslash(final_path);
        if (!parts)
            return std::nullopt;
        return FinalName { parts->first, parts->second, info, identity };
    }
    // Nothing at the name, or a link that leads nowhere: only the first is a name to create.
    if (GetLastError() != ERROR_FILE_NOT_FOUND || GetFileAttributesW(given.c_str()) != INVALID_FILE_ATTRIBUTES)
        return std::nullopt;
    auto const parts = split_at_last_backslash(given);
    if (!parts)
        return std::nullopt;
    HANDLE const folder = open_for_attributes(parts->first);
    if (folder == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::wstring final_folder = final_path_of(folder);
    CloseHandle(folder);
    if (final_folder.empty())
        final_folder = parts->first;
    // A volume's root comes with its backslash.
    std::wstring const folder_path
        = final_folder.back() == L'\\' ? final_folder.substr(0, final_folder.size() - 1) : final_folder;
    return FinalName { folder_path, parts->second, std::nullopt, std::nullopt };
}

} // namespace shatterwick
