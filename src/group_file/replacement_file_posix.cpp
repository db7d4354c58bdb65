// The POSIX back-end of ReplacementFile: a rename within one folder replaces a name atomically, and
// no other program's open file stops it.

#include "group_file/replacement_file.h"

#include "group_file/folder_entry_posix.h"
#include "group_file/temporary_name.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace shatterwick {

struct ReplacementFile::PlatformState {
    explicit PlatformState(QString const& path)
        : target(QFile::encodeName(path).toStdString())
    {
    }

    // False where nothing can be written: no file open, and none left to write over in place.
    bool ready();
    // Undoes a save never committed, or refused.
    void abandon();

    FolderEntry target; // The name replaced, in its folder.
    std::optional<struct stat> earlier; // What stood at the name when the save began, links followed.
    std::string temporary; // In the same folder.
    int descriptor { -1 };
    std::size_t unsynced { 0 }; // Written since the last sync.
    // Writing the earlier file itself, where its folder takes no new file from this user. It is
    // opened when the first bytes come, after refuse_if_it_replaces() has had its say, so that a
    // file the save may not replace is never opened for writing.
    bool in_place { false };
    bool emptied { false }; // In place: the earlier bytes are gone, and the new ones go in.
};

namespace {

// The earlier file, opened to be written over, if it is still the regular file that was seen and
// has no other name, whose file the text would go into too; -1 if not. Opened without waiting, in
// case a FIFO has been put at the name since.
int open_in_place(FolderEntry const& target, struct stat const& earlier)
{
    int const descriptor
        = ::openat(target.folder_descriptor(), target.name().c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return -1;
    struct stat opened {};
    int const flags = ::fcntl(descriptor, F_GETFL);
    if (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_nlink != 1
        || opened.st_dev != earlier.st_dev || opened.st_ino != earlier.st_ino || flags < 0
        || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// What stands at the name the save replaces, links followed; nullopt where nothing does. Sets
// `refused` where the save may not go on: anything but a regular file, or one that may not be
// written.
std::optional<struct stat> earlier_file(FolderEntry const& target, bool& refused)
{
    struct stat earlier {};
    if (::fstatat(target.folder_descriptor(), target.name().c_str(), &earlier, 0) != 0) {
        refused = errno != ENOENT; // A loop of links, among others, is no name to save under.
        return std::nullopt;
    }
    refused = !S_ISREG(earlier.st_mode)
        || ::faccessat(target.folder_descriptor(), target.name().c_str(), W_OK, AT_EACCESS) != 0;
    return earlier;
}

// Puts a file written in place on the disk and closes it; an empty text empties it too. A file
// whose bytes may not all have reached the disk is left empty. Once the sync has said that they
// all have, the file is whole where it stands, whatever the close then answers: there is no
// earlier file to keep, and the box says what is true of the file.
bool commit_in_place(int descriptor, bool emptied)
{
    bool written = emptied || ::ftruncate(descriptor, 0) == 0;
    written = written && (::fsync(descriptor) == 0 || errno == EINVAL);
    if (!written && ::ftruncate(descriptor, 0) != 0) {
        // Nothing more can be done: the save is reported as failed either way.
    }
    ::close(descriptor);
    return written;
}

// Closes a descriptor on a thread of its own. Where it is a file's last reference, the close frees
// the file's blocks, which on a large file takes a long moment (a quarter of a second for 700 MB on
// ext4) in which the window could not answer.
void close_on_a_thread(int descriptor)
{
    try {
        std::thread([descriptor] { ::close(descriptor); }).detach();
    } catch (...) {
        ::close(descriptor); // No thread to be had: the window waits for the close.
    }
}

// Holds the earlier file open across the rename that replaces it, so that the rename does not
// free its blocks; the close that then frees them goes to a thread of its own. The file itself is
// never changed, so another program reading it reads on.
class EarlierFileHold {
public:
    explicit EarlierFileHold(FolderEntry const& target)
        : descriptor(::openat(
              target.folder_descriptor(), target.name().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC))
    {
    }
    ~EarlierFileHold()
    {
        if (descriptor >= 0)
            close_on_a_thread(descriptor);
    }
    EarlierFileHold(EarlierFileHold const&) = delete;
    EarlierFileHold& operator=(EarlierFileHold const&) = delete;

private:
    int descriptor;
};

} // namespace

bool ReplacementFile::PlatformState::ready()
{
    if (descriptor < 0 && in_place) {
        descriptor = open_in_place(target, *earlier);
        in_place = descriptor >= 0;
    }
    return descriptor >= 0;
}

void ReplacementFile::PlatformState::abandon()
{
    bool const written_in_place = std::exchange(in_place, false);
    if (descriptor < 0)
        return;
    int const file = std::exchange(descriptor, -1);
    // The temporary file goes, and the name keeps what it had. Written in place, the file cannot
    // have its earlier bytes back; it is left empty rather than cut short, so that no part of a
    // text passes for the whole.
    if (written_in_place) {
        if (emptied && ::ftruncate(file, 0) != 0) {
            // Nothing more can be done: the save is reported as failed either way.
        }
        ::close(file);
        return;
    }
    // The name goes first, and the close that frees what was written goes to a thread of its own,
    // so that a Cancel late in a large save ends at once.
    ::unlinkat(target.folder_descriptor(), temporary.c_str(), 0);
    close_on_a_thread(file);
}

ReplacementFile::ReplacementFile(QString const& path)
    : platform(std::make_unique<PlatformState>(path))
{
    FolderEntry const& target = platform->target;
    if (!target.found())
        return;
    bool refused = false;
    platform->earlier = earlier_file(target, refused);
    if (refused)
        return;
    std::optional<struct stat> const& earlier = platform->earlier;
    bool too_long = false;
    for (int attempt = 0; attempt < 16 && platform->descriptor < 0; ++attempt) {
        platform->temporary = temporary_name(target.name(), too_long);
        platform->descriptor = ::openat(
            target.folder_descriptor(), platform->temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (platform->descriptor < 0 && errno == ENAMETOOLONG && !too_long)
            too_long = true;
        else if (platform->descriptor < 0 && errno != EEXIST)
            break;
    }
    bool const for_want_of_rights = platform->descriptor < 0 && (errno == EACCES || errno == EPERM);
    if (for_want_of_rights && earlier) {
        platform->in_place = true; // Opened by the first write, or the commit of an empty text.
        return;
    }
    // An earlier file's permission bits go on to the new one, but never its setuid, setgid or
    // sticky bit: a program the user once marked so is not what this writes. A new name gets what
    // the umask leaves.
    if (platform->descriptor >= 0 && earlier && ::fchmod(platform->descriptor, earlier->st_mode & 0777) != 0) {
        ::close(platform->descriptor);
        ::unlinkat(target.folder_descriptor(), platform->temporary.c_str(), 0);
        platform->descriptor = -1;
    }
}

ReplacementFile::~ReplacementFile()
{
    platform->abandon();
}

void ReplacementFile::abandon(std::function<void()> const&)
{
    platform->abandon(); // The name goes at once, and the close to a thread: no step is long.
}

bool ReplacementFile::refuse_if_it_replaces(QString const& kept)
{
    if (!is_open())
        return true;
    if (!platform->earlier)
        return false; // A new name replaces nothing.
    struct stat chosen {};
    bool const refused = ::stat(QFile::encodeName(kept).constData(), &chosen) != 0
        || (chosen.st_dev == platform->earlier->st_dev && chosen.st_ino == platform->earlier->st_ino);
    if (refused)
        platform->abandon();
    return refused;
}

bool ReplacementFile::is_open() const
{
    return platform->descriptor >= 0 || platform->in_place;
}

bool ReplacementFile::write(char const* data, std::size_t size)
{
    if (!platform->ready())
        return false;
    if (platform->in_place && !platform->emptied && size > 0) {
        if (::ftruncate(platform->descriptor, 0) != 0)
            return false;
        platform->emptied = true;
    }
    while (size > 0) {
        ssize_t const written = ::write(platform->descriptor, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
        platform->unsynced += static_cast<std::size_t>(written);
    }
    if (platform->unsynced >= sync_interval_bytes) {
        if (::fdatasync(platform->descriptor) != 0 && errno != EINVAL)
            return false;
        platform->unsynced = 0;
    }
    return true;
}

bool ReplacementFile::commit(InterruptibleWait const&)
{
    if (!platform->ready())
        return false;
    int const descriptor = std::exchange(platform->descriptor, -1);
    if (std::exchange(platform->in_place, false))
        return commit_in_place(descriptor, platform->emptied);
    // A file system that cannot sync (EINVAL) has nothing more to write; any other error may
    // have lost bytes.
    bool const written = ::fsync(descriptor) == 0 || errno == EINVAL;
    // A close interrupted by a signal has still closed the file, and the sync above already told
    // whether its bytes are on the disk.
    bool const closed = ::close(descriptor) == 0 || errno == EINTR;
    FolderEntry const& target = platform->target;
    EarlierFileHold const earlier(target);
    if (written && closed
        && ::renameat(target.folder_descriptor(), platform->temporary.c_str(), target.folder_descriptor(),
               target.name().c_str())
            == 0) {
        // The rename is on the disk only once the folder is: without this, a power cut soon after
        // the box said the file was made could bring the earlier output back. The file is in place
        // whatever this answers, so a folder that cannot be synced does not fail the save.
        target.sync_folder();
        return true;
    }
    ::unlinkat(target.folder_descriptor(), platform->temporary.c_str(), 0);
    return false;
}

} // namespace shatterwick
