#include "group_file/file_identity.h"

#include <QFile>

#include <sys/stat.h>

namespace shatterwick {

bool is_same_file(QString const& first, QString const& second)
{
    struct stat first_status { };
    struct stat second_status { };
    return ::stat(QFile::encodeName(first).constData(), &first_status) == 0
        && ::stat(QFile::encodeName(second).constData(), &second_status) == 0
        && first_status.st_dev == second_status.st_dev && first_status.st_ino == second_status.st_ino;
}

} // namespace shatterwick
