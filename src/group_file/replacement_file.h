#pragma once

// A new file that takes the place of the file at a path only once it is whole: it is written beside
// that path under a temporary name and renamed onto it by commit(). Until then, and after any
// failure, a file at the path is as it was, and a file that is never committed leaves nothing
// behind. One back-end per platform.
// Where the folder takes no new file from this user but the earlier file there may be written, the
// earlier file itself is written over instead, if it is a regular file with no other name (a hard
// link elsewhere would take the text into another file): it keeps its bytes until the first new
// ones come, and is left empty if the save then fails or is never committed.

#include <QString>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace shatterwick {

// A save puts what it has written on the disk every this many bytes, so that the sync at the
// commit, one call that nothing interrupts, has little left to do: a sync of a whole large file at
// the end kept the window from answering for most of a second.
inline constexpr std::size_t sync_interval_bytes = std::size_t { 32 } << 20;

// Pauses before a step that another program's brief hold on a file stopped is tried again
// (Windows: a virus scanner, the search indexer, a sync client); false gives up at once.
using InterruptibleWait = std::function<bool(std::chrono::milliseconds pause)>;

class ReplacementFile {
public:
    // Makes the temporary file beside the name that `path` leads to through its symbolic links, as
    // the system itself follows them, and keeps that one name, in its open folder on POSIX, as the
    // one that commit() replaces; what stands there is read once, here. A link stays a link: what
    // it leads to is replaced. Opens nothing (is_open() is false) where the name holds anything but
    // a regular file (a folder, a FIFO, a device) or a file that may not be written.
    explicit ReplacementFile(QString const& path);
    ~ReplacementFile(); // Neither copied nor moved: one object holds the save's file.

    // Refuses the save where what the constructor found at the name is the very file that `kept`
    // reads, whatever names and spellings lead to either (a second hard link, another case on a
    // case-insensitive volume, a short name on Windows); where that file exists and the identities
    // that tell it from `kept` cannot be read, it refuses too. A refused save removes its temporary
    // file, and is_open() is then false. True where the save cannot go on, for this reason or
    // since nothing could be opened.
    [[nodiscard]] bool refuse_if_it_replaces(QString const& kept);

    // False where nothing can be written (a file written over in place is opened by the first
    // write, once the save may no longer be refused).
    [[nodiscard]] bool is_open() const;
    // False if the bytes could not all be written.
    [[nodiscard]] bool write(char const* data, std::size_t size);
    // Writes the file through to the disk and renames it onto the name, replacing what was there;
    // false if a step failed, and the temporary file is then gone. On Windows a step that another
    // program's hold stops is tried again for a few seconds in all, with `pause` between tries
    // (a plain sleep if none is given).
    [[nodiscard]] bool commit(InterruptibleWait const& pause = {});
    // Gives the save up now, as the destructor would. Where the file system frees a large file
    // only as its name goes (Windows: on FAT, and under Wine), the file is first cut short a step
    // at a time, with `between_steps` after each, so that a window can answer meanwhile.
    void abandon(std::function<void()> const& between_steps);

private:
    struct PlatformState; // The platform's handle and names.
    std::unique_ptr<PlatformState> platform;
};

} // namespace shatterwick
