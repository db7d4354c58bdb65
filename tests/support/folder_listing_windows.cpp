/*
 * Asks QDir for the names, including the hidden and system entries that it would otherwise leave
 * out.
 */
#include "support/folder_listing.h"

#include <QDir>

namespace shatterwick::testing_support {

QStringList folder_entries(QString const& folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

} // namespace shatterwick::testing_support
