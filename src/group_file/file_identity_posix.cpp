/*
 * Identifies a file by one stat call, which follows links and opens nothing.
 */
#include "group_file/file_identity.h"

#include <QFile>

#include <sys/stat.h>

namespace shatterwick {

std::optional<FileIdentity> file_identity(QString const& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    // The unused second half is zero, so equal inodes compare equal.
    return FileIdentity { static_cast<unsigned long long>(status.st_dev),
        { static_cast<unsigned long long>(status.st_ino), 0 } };
}

} // namespace shatterwick
