#include "group_file/file_identity.h"

#include <QFileInfo>

namespace shatterwick {

QString name_at_end_of_links(QString const& path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

bool save_would_replace(QString const& output, QString const& kept, IdentityLookup identity_of)
{
    QFileInfo const output_name(name_at_end_of_links(output));
    // A name where nothing stands yet is a new file: the rename replaces nothing.
    if (!output_name.exists() && !output_name.isSymLink())
        return false;
    // Names are not compared: one file has many names and spellings, but one identity.
    auto const output_file = identity_of(output);
    auto const kept_file = identity_of(kept);
    return !output_file || !kept_file || output_file->same_file(*kept_file);
}

} // namespace shatterwick
