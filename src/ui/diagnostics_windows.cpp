#include "ui/diagnostics.h"

#include <QByteArray>
#include <QString>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <io.h>
#include <string>

namespace shatterwick {

// The ANSI code page cannot spell every path a user may choose. A console takes the line as
// Unicode; a file or a pipe gets UTF-8, which holds every character.
void print_line(QString const& line)
{
    std::fflush(stdout);
    auto const handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout)));
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        std::wstring const text = (line + '\n').toStdWString();
        DWORD written = 0;
        WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    QByteArray const bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace shatterwick
