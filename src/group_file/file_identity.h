#pragma once

// Tells whether two paths reach the same file once every symbolic link on the way is followed,
// by the file's identity rather than its name: one file can have many names.

#include <QString>

#include <optional>

namespace shatterwick {

struct FileIdentity {
    unsigned long long device; // The device on POSIX, the volume serial number on Windows.
    unsigned long long index; // The inode on POSIX, the file index on Windows.
    unsigned long long links; // How many names (hard links) the file has.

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
[[nodiscard]] QString replaced_name(QString const& path);

// How save_would_replace reads identities: file_identity, unless a test gives another.
using IdentityLookup = std::optional<FileIdentity> (*)(QString const& path);

// True if replacing `output` the way a save does (renaming a new file onto the name its chain of
// symbolic links ends in) would replace what `kept` reads: both chains end in one name in one
// folder, or in one file that has no second name. A hard link at `output` is its own name: the
// rename gives it a file of its own and `kept` keeps its bytes. It fails closed: where `output`
// exists and an identity needed to rule that out cannot be read, the answer is yes.
[[nodiscard]] bool save_would_replace(
    QString const& output, QString const& kept, IdentityLookup identity_of = file_identity);

} // namespace shatterwick
