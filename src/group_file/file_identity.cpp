#include "group_file/file_identity.h"

#include <QFileInfo>

namespace shatterwick {

namespace {

// The name a save through `path` replaces: where its chain of symbolic links ends, as QSaveFile
// follows it (at most 128 links; a longer chain or a loop replaces the name itself).
QFileInfo final_name(QString const& path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? QFileInfo(path) : info;
}

bool same_name(QString const& first, QString const& second)
{
#if defined(_WIN32)
    return first.compare(second, Qt::CaseInsensitive) == 0;
#else
    return first == second;
#endif
}

} // namespace

bool is_same_file(QString const& first, QString const& second)
{
    auto const a = file_identity(first);
    auto const b = file_identity(second);
    return a && b && a->same_file(*b);
}

bool save_would_replace(QString const& output, QString const& kept)
{
    QFileInfo const output_name = final_name(output);
    QFileInfo const kept_name = final_name(kept);
    // One name in one folder, however the folders were reached.
    if (same_name(output_name.fileName(), kept_name.fileName())
        && is_same_file(output_name.absolutePath(), kept_name.absolutePath()))
        return true;
    // One file with a single name: whatever way the paths took there, it is the same name.
    auto const output_file = file_identity(output);
    auto const kept_file = file_identity(kept);
    return output_file && kept_file && output_file->same_file(*kept_file) && kept_file->links < 2;
}

} // namespace shatterwick
