#pragma once

// The name a save through a path replaces, as the kernel itself resolves the path's symbolic
// links: an open folder and a name in it (POSIX only). What is checked there and what is replaced
// are then one name, whatever is renamed or linked above it meanwhile.

#include <string>

namespace shatterwick {

class FolderEntry {
public:
    // Follows the chain of symbolic links at `path` (raw bytes, as the system names files) to the
    // name where it ends: each link's target is taken as the kernel takes it, relative to the link's
    // own folder, with ".." taken after the links before it. Not found() where a folder on the way
    // cannot be opened, the name can only be a folder ("." or "..", or a path that ends in "/"),
    // or the chain is longer than 128 links or a loop.
    explicit FolderEntry(std::string const& path);
    ~FolderEntry();
    FolderEntry(FolderEntry const&) = delete;
    FolderEntry& operator=(FolderEntry const&) = delete;

    [[nodiscard]] bool found() const { return folder >= 0; }
    // The open folder, for the *at() calls; -1 if not found().
    [[nodiscard]] int folder_descriptor() const { return folder; }
    // The name in that folder: no "/" in it.
    [[nodiscard]] std::string const& name() const { return entry; }
    // Puts the folder's entries on the disk, so that a rename in it survives a power cut; false
    // where the folder could not be opened for it.
    bool sync_folder() const;

private:
    int folder { -1 };
    std::string entry;
};

} // namespace shatterwick
