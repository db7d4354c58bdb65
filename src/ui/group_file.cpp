#include "ui/group_file.h"

#include "ui/group_text.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace shatterwick {

std::optional<std::string> read_group_file(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray const bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    file.close();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return decode_group_text(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

bool write_group_file(QString const& path, std::string_view group_text)
{
    // Saving replaces the file by renaming, which a read-only file would not stop.
    QFileInfo const existing(path);
    if (existing.exists() && !existing.isWritable())
        return false;

    std::string const bytes = encode_group_text(group_text);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    auto const size = static_cast<qint64>(bytes.size());
    if (file.write(bytes.data(), size) != size)
        return false; // An uncommitted save removes its temporary file when it goes.
    return file.commit();
}

} // namespace shatterwick
