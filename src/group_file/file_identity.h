#pragma once

// Tells whether two paths reach the same file once every symbolic link on the way is followed,
// by the file's identity rather than its name: one file can have many names.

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

// The name a save through `path` replaces: where its chain of symbolic links ends (at most 128
// links; a longer chain or a loop replaces the name itself).
[[nodiscard]] QString name_at_end_of_links(QString const& path);

// How save_would_replace reads identities: file_identity, unless a test gives another.
using IdentityLookup = std::optional<FileIdentity> (*)(QString const& path);

// True if a save through `output` would land on the file that `kept` reads: the file at the end of
// `output`'s links is that file, whatever names or spellings lead to either (another case on a
// case-insensitive volume, a short name on Windows, a second hard link). It fails closed: where
// `output` exists and an identity needed to rule that out cannot be read, the answer is yes.
[[nodiscard]] bool save_would_replace(
    QString const& output, QString const& kept, IdentityLookup identity_of = file_identity);

} // namespace shatterwick
