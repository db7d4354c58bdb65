#include "ui/diagnostics.h"

#include "support/stdout_capture.h"
#if !defined(_WIN32)
#include "support/user_locale.h"
#endif

#include <QString>

#include <gtest/gtest.h>

#include <string>

using namespace shatterwick;
using namespace shatterwick::testing_support;

namespace {

std::string printed(QString const& line)
{
    StdoutCapture output;
    print_line(line);
    return output.text();
}

QString const path_with_letters = QString::fromUtf8("/maps/Br\xC3\xBC"
                                                    "cke \xD0\xB6.group");

} // namespace

#if defined(_WIN32)

// A file or a pipe gets UTF-8, which holds every character of every path.
TEST(Diagnostics, LinesToAFileAreUtf8)
{
    EXPECT_EQ(printed(path_with_letters),
        "/maps/Br\xC3\xBC"
        "cke \xD0\xB6.group\n");
}

#else

// The line is in the user's codeset, as the files are; a character the codeset lacks becomes "?"
// and the rest of the line stays.
TEST(Diagnostics, LinesAreInTheUsersCodeset)
{
    {
        UserLocale const utf8("C.UTF-8");
        EXPECT_EQ(printed(path_with_letters),
            "/maps/Br\xC3\xBC"
            "cke \xD0\xB6.group\n");
    }
    UserLocale const cp1252("en_US.CP1252");
    if (!cp1252.is_installed())
        GTEST_SKIP() << "locale en_US.CP1252 is missing: scripts/lib/install-deps.sh generates it";
    EXPECT_EQ(printed(path_with_letters),
        "/maps/Br\xFC"
        "cke ?.group\n");
}

#endif
