#include "group_file/long_path.h"

#include <QDir>
#include <QFileInfo>

namespace shatterwick {

std::wstring long_path(QString const& path)
{
    // The prefix turns off the system's own handling of "." and "..", so they go first; Windows
    // resolves them by the letters of the path too, not through links.
    QString const absolute = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (absolute.startsWith(QLatin1String("\\\\?\\")))
        return absolute.toStdWString();
    if (absolute.startsWith(QLatin1String("\\\\")))
        return (QLatin1String("\\\\?\\UNC\\") + absolute.mid(2)).toStdWString();
    return (QLatin1String("\\\\?\\") + absolute).toStdWString();
}

} // namespace shatterwick
