/*
 * Walks the folder with readdir and takes each raw name as Latin-1, so that no byte can fail to
 * decode; a folder that cannot be opened gives an empty list.
 */
#include "support/folder_listing.h"

#include <QFile>
#include <QLatin1StringView>

#include <dirent.h>

namespace shatterwick::testing_support {

QStringList folder_entries(QString const& folder)
{
    QStringList names;
    if (DIR* const listing = ::opendir(QFile::encodeName(folder).constData())) {
        while (dirent const* entry = ::readdir(listing)) {
            QLatin1StringView const name(entry->d_name);
            if (name != QLatin1StringView(".") && name != QLatin1StringView(".."))
                names.append(name);
        }
        ::closedir(listing);
    }
    // readdir promises no order.
    names.sort(Qt::CaseInsensitive);
    return names;
}

} // namespace shatterwick::testing_support
