#pragma once

// The name a save through a path replaces, as Windows itself follows the links on the way, with
// what stands there (Windows only). The name comes from a handle opened through the path, and what
// is checked is read from that same handle, so that the check and the rename are about one file.

#include "group_file/file_identity.h"

#include <QString>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <optional>
#include <string>

namespace shatterwick {

struct FinalName {
    std::wstring folder; // In the long form (\\?\), without a backslash at the end.
    std::wstring name; // In that folder.
    // What stands at the name: nothing, for a new name.
    std::optional<BY_HANDLE_FILE_INFORMATION> file;
    std::optional<FileIdentity> identity; // The file's, where it stands and its id could be read.

    [[nodiscard]] std::wstring path() const { return folder + L'\\' + name; }
};

// Where the name `path` leads, links followed; nullopt where that cannot be told: a folder on the
// way that cannot be opened, a link that leads nowhere, a link that the system gives no final name
// for. Where the system gives none for a name that is no link itself (some network servers; Wine
// past MAX_PATH), the name as given serves: the rename then follows the folders' links as the
// open did. A name that holds anything but a file on a disk (a pipe, a device) gives nullopt too.
[[nodiscard]] std::optional<FinalName> final_name(QString const& path);

// The identity of the file open on `handle`; nullopt if the system gives none.
[[nodiscard]] std::optional<FileIdentity> identity_of_open_file(HANDLE handle);

} // namespace shatterwick
