#pragma once

// Tells files apart by their identity rather than their names: one file can have many names and
// spellings (links, another case on a case-insensitive volume, a short name on Windows).

#include <QString>

#include <array>
#include <optional>

namespace shatterwick {

struct FileIdentity {
    unsigned long long device; // The device on POSIX, the volume serial number on Windows.
    // The inode on POSIX; on Windows the file's 128-bit id, since ReFS (Dev Drives among its
    // volumes) gives ids that 64 bits do not keep apart.
    std::array<unsigned long long, 2> index;

    [[nodiscard]] bool same_file(FileIdentity const& other) const
    {
        return device == other.device && index == other.index;
    }
};

// The identity of the file or folder that `path` reaches, links followed; nullopt if there is none
// or it cannot be read.
[[nodiscard]] std::optional<FileIdentity> file_identity(QString const& path);

} // namespace shatterwick
