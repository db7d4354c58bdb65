#include "ui/diagnostics.h"

#include <QByteArray>
#include <QString>

#include <cstdio>

namespace shatterwick {

void print_line(QString const& line)
{
    QByteArray const bytes = line.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace shatterwick
