/*
 * Mounts a tmpfs by system call, remembers whether that worked, and detaches it in the destructor
 * only if it did. A separate function switches a file's immutable flag by ioctl.
 */
#include "support/scratch_mount.h"

#include <QFile>

#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace shatterwick::testing_support {

ScratchMount::ScratchMount(QString mount_folder, long size_bytes, Names names)
    : folder(std::move(mount_folder))
{
    // For 65536 bytes and ignore_case this gives "size=65536,casefold".
    std::string const options = "size=" + std::to_string(size_bytes) + (names == Names::ignore_case ? ",casefold" : "");
    is_mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.c_str()) == 0;
}

ScratchMount::~ScratchMount()
{
    // MNT_DETACH takes the mount out of the tree even while a file on it is still open.
    if (is_mounted)
        ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
}

bool ScratchMount::make_read_only()
{
    // MS_REMOUNT changes the existing mount instead of laying a second one over it.
    return ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

bool set_immutable(QString const& path, bool immutable)
{
    int const fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    // Setting replaces the whole set of flags, so the current ones are read first and only one bit
    // changes.
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

} // namespace shatterwick::testing_support
