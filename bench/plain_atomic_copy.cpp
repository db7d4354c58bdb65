/*
 * Reads the input into memory, then writes filler of the requested length through QSaveFile, which
 * replaces the output only on commit; an early return leaves an existing output untouched.
 */
#include "plain_atomic_copy.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace shatterwick::bench {

bool plain_atomic_copy(QString const& input, QString const& output, std::size_t output_size)
{
    constexpr std::size_t slice_size = std::size_t { 1 } << 20;
    QFile in(input);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    QByteArray const bytes = in.readAll();
    QSaveFile out(output);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    QByteArray const slice(static_cast<qsizetype>(slice_size), 'x');
    for (std::size_t left = output_size; left > 0;) {
        auto const size = static_cast<qint64>(std::min(left, slice_size));
        if (out.write(slice.constData(), size) != size)
            return false;
        left -= static_cast<std::size_t>(size);
    }
    // An empty input, or a read that yields nothing, still commits the output before the result
    // turns false.
    return out.commit() && !bytes.isEmpty();
}

} // namespace shatterwick::bench
