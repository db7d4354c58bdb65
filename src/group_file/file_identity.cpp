#include "group_file/file_identity.h"

#include <QFileInfo>

namespace shatterwick {

namespace {

bool same_name(QString const& first, QString const& second)
{
#if defined(_WIN32)
    return first.compare(second, Qt::CaseInsensitive) == 0;
#else
    return first == second;
#endif
}

} // namespace

QString replaced_name(QString const& path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

bool save_would_replace(QString const& output, QString const& kept, IdentityLookup identity_of)
{
    QFileInfo const output_name(replaced_name(output));
    // A name where nothing stands yet is a new file: the rename replaces nothing.
    if (!output_name.exists() && !output_name.isSymLink())
        return false;
    QFileInfo const kept_name(replaced_name(kept));
    // One name in one folder, however the folders were reached.
    if (same_name(output_name.fileName(), kept_name.fileName())) {
        auto const output_folder = identity_of(output_name.absolutePath());
        auto const kept_folder = identity_of(kept_name.absolutePath());
        if (!output_folder || !kept_folder || output_folder->same_file(*kept_folder))
            return true;
    }
    // One file with a single name: whatever way the paths took there, it is the same name.
    auto const output_file = identity_of(output);
    auto const kept_file = identity_of(kept);
    if (!output_file || !kept_file)
        return true;
    return output_file->same_file(*kept_file) && kept_file->links < 2;
}

} // namespace shatterwick
