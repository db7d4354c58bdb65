// The POSIX back-end of ReplacementFile: a rename within one folder replaces a name atomically, and
// no other program's open file stops it.

#include "group_file/replacement_file.h"

#include "group_file/file_identity.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace shatterwick {

struct ReplacementFile::Native {
    QByteArray target;
    QByteArray temporary;
    int descriptor { -1 };
    off_t written { 0 };
    off_t synced { 0 }; // The bytes before this place are on the disk.
    // Writing the earlier file itself, where its folder takes no new file from this user.
    bool in_place { false };
    bool emptied { false }; // In place: the earlier bytes are gone, and the new ones go in.
};

namespace {

// The bytes written but not yet synced to the disk are kept below this, so that the sync at the
// commit, one call that nothing interrupts, has little left to do: a sync of a whole large file at
// the end kept the window from answering for most of a second.
constexpr off_t unsynced_bytes = off_t { 32 } << 20;

// "NAME.XXXXXX" beside the name, hidden from no one: a failed run that cannot remove it (a power
// cut) leaves a name the user recognises. A name too long for that gets "shatterwick.XXXXXX" in
// its folder instead.
QByteArray temporary_name(QByteArray const& target, bool short_form)
{
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = short_form ? target.left(target.lastIndexOf('/') + 1) + "shatterwick." : target + '.';
    for (int i = 0; i < 6; ++i)
        name += letters[QRandomGenerator::global()->bounded(static_cast<int>(sizeof letters - 1))];
    return name;
}

// The rename is on the disk only once the folder is: without this, a power cut soon after the
// box said the file was made could bring the earlier output back. The file is in place whatever
// this answers, so a folder that cannot be synced does not fail the save.
void sync_folder_of(QByteArray const& path)
{
    qsizetype const slash = path.lastIndexOf('/');
    QByteArray const folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    int const descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}

// The earlier file, opened to be written over, if it is still the regular file that was seen; -1
// if not.
int open_in_place(QByteArray const& target, struct stat const& earlier)
{
    int const descriptor = ::open(target.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat opened {};
    if (descriptor >= 0
        && (::fstat(descriptor, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != earlier.st_dev
            || opened.st_ino != earlier.st_ino)) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

// Puts a file written in place on the disk and closes it; an empty text empties it too. A file
// whose bytes may not all have reached the disk is left empty.
bool commit_in_place(int descriptor, bool emptied)
{
    bool written = emptied || ::ftruncate(descriptor, 0) == 0;
    written = written && (::fsync(descriptor) == 0 || errno == EINVAL);
    if (!written && ::ftruncate(descriptor, 0) != 0) {
        // Nothing more can be done: the save is reported as failed either way.
    }
    bool const closed = ::close(descriptor) == 0 || errno == EINTR;
    return written && closed;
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
    explicit EarlierFileHold(QByteArray const& path)
        : descriptor(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC))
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

ReplacementFile::ReplacementFile(QString const& path)
    : native(std::make_unique<Native>())
{
    native->target = QFile::encodeName(replaced_name(path));
    // An earlier file's permission bits go on to the new one, but never its setuid, setgid or
    // sticky bit: a program the user once marked so is not what this writes. A new name gets what
    // the umask leaves.
    struct stat earlier {};
    bool const replaces = ::stat(native->target.constData(), &earlier) == 0;
    bool short_form = false;
    for (int attempt = 0; attempt < 16 && native->descriptor < 0; ++attempt) {
        native->temporary = temporary_name(native->target, short_form);
        native->descriptor = ::open(native->temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (native->descriptor < 0 && errno == ENAMETOOLONG && !short_form)
            short_form = true;
        else if (native->descriptor < 0 && errno != EEXIST)
            break;
    }
    bool const for_want_of_rights = native->descriptor < 0 && (errno == EACCES || errno == EPERM);
    if (for_want_of_rights && replaces && S_ISREG(earlier.st_mode)) {
        native->descriptor = open_in_place(native->target, earlier);
        native->in_place = native->descriptor >= 0;
        return;
    }
    if (native->descriptor >= 0 && replaces && ::fchmod(native->descriptor, earlier.st_mode & 0777) != 0) {
        ::close(native->descriptor);
        ::unlink(native->temporary.constData());
        native->descriptor = -1;
    }
}

ReplacementFile::~ReplacementFile()
{
    if (native->descriptor < 0)
        return;
    // Never committed: the temporary file goes, and the name keeps what it had. Written in place,
    // the file cannot have its earlier bytes back; it is left empty rather than cut short, so that
    // no part of a text passes for the whole.
    if (native->in_place) {
        if (native->emptied && ::ftruncate(native->descriptor, 0) != 0) {
            // Nothing more can be done: the save is reported as failed either way.
        }
        ::close(native->descriptor);
        return;
    }
    // The name goes first, and the close that frees what was written goes to a thread of its own,
    // so that a Cancel late in a large save ends at once.
    ::unlink(native->temporary.constData());
    close_on_a_thread(native->descriptor);
}

bool ReplacementFile::is_open() const
{
    return native->descriptor >= 0;
}

bool ReplacementFile::write(char const* data, std::size_t size)
{
    if (is_open() && native->in_place && !native->emptied && size > 0) {
        if (::ftruncate(native->descriptor, 0) != 0)
            return false;
        native->emptied = true;
    }
    while (is_open() && size > 0) {
        ssize_t const written = ::write(native->descriptor, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
        native->written += written;
    }
    if (!is_open())
        return false;
    if (native->written - native->synced >= unsynced_bytes) {
        if (::fdatasync(native->descriptor) != 0 && errno != EINVAL)
            return false;
        native->synced = native->written;
    }
    return true;
}

bool ReplacementFile::commit(RetryPause const&)
{
    if (!is_open())
        return false;
    int const descriptor = native->descriptor;
    native->descriptor = -1;
    if (native->in_place)
        return commit_in_place(descriptor, native->emptied);
    // A file system that cannot sync (EINVAL) has nothing more to write; any other error may
    // have lost bytes.
    bool const written = ::fsync(descriptor) == 0 || errno == EINVAL;
    // A close interrupted by a signal has still closed the file, and the sync above already told
    // whether its bytes are on the disk.
    bool const closed = ::close(descriptor) == 0 || errno == EINTR;
    EarlierFileHold const earlier(native->target);
    if (written && closed && ::rename(native->temporary.constData(), native->target.constData()) == 0) {
        sync_folder_of(native->target);
        return true;
    }
    ::unlink(native->temporary.constData());
    return false;
}

} // namespace shatterwick
