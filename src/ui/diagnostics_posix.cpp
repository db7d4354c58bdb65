#include "ui/diagnostics.h"

#include "group_text/group_text.h"

#include <QString>

#include <cstdio>
#include <optional>
#include <string>

namespace shatterwick {

namespace {

// The line in the user's codeset, as files are written; a character the codeset lacks becomes "?",
// so that the rest of a path still reads.
std::string in_users_codeset(QString const& line)
{
    if (auto bytes = encode_group_text(line.toStdString()))
        return *bytes;
    std::string bytes;
    for (char32_t const code_point : line.toStdU32String()) {
        auto const one = encode_group_text(QString::fromUcs4(&code_point, 1).toStdString());
        bytes += one ? *one : "?";
    }
    return bytes;
}

} // namespace

void print_line(QString const& line)
{
    std::string const bytes = in_users_codeset(line) + '\n';
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

} // namespace shatterwick
