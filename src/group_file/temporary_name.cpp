#include "group_file/temporary_name.h"

#include <QFileInfo>
#include <QRandomGenerator>

namespace shatterwick {

namespace {

// The longest file name that common file systems take: 255 bytes on Linux, 255 UTF-16 units on
// Windows. Counted in UTF-16 units, which a name never has more of than bytes; Wine on Linux
// refuses a longer one only by saying that the file was not found.
constexpr qsizetype longest_file_name = 255;
constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int random_letters = 6;

} // namespace

QString temporary_name(QString const& target, bool too_long)
{
    QFileInfo const info(target);
    bool const short_form = too_long || info.fileName().size() + 1 + random_letters > longest_file_name;
    QString name = short_form ? info.path() + "/shatterwick." : target + '.';
    for (int i = 0; i < random_letters; ++i)
        name += QChar(letters[QRandomGenerator::global()->bounded(static_cast<int>(sizeof letters - 1))]);
    return name;
}

} // namespace shatterwick
