#include "group_file/long_path.h"

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

#include <string>

using namespace shatterwick;

// The long form that no MAX_PATH limit applies to: "." and ".." resolved first, by the letters of
// the path, since the prefix turns the system's own handling of them off.
TEST(LongPath, PutsTheAbsolutePathBehindTheLongPrefix)
{
    struct Case {
        char const* path;
        wchar_t const* long_form;
    };
    Case const cases[] = {
        { "C:/maps/bridge.group", L"\\\\?\\C:\\maps\\bridge.group" },
        { "C:\\maps\\.\\old\\..\\bridge.group", L"\\\\?\\C:\\maps\\bridge.group" },
        { "//server/share/maps/bridge.group", L"\\\\?\\UNC\\server\\share\\maps\\bridge.group" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(long_path(QString::fromLatin1(c.path)), std::wstring(c.long_form));
    }
}

TEST(LongPath, MakesARelativePathAbsolute)
{
    QString const here = QDir::toNativeSeparators(QDir::currentPath());
    EXPECT_EQ(long_path("bridge.group"), (QLatin1String("\\\\?\\") + here + "\\bridge.group").toStdWString());
}

// Past MAX_PATH nothing is cut.
TEST(LongPath, KeepsAPathPastMaxPathWhole)
{
    constexpr qsizetype max_path = 260;
    constexpr int folders = 6;
    constexpr int letters_in_a_folder = 50;
    QString const deep = "C:" + QString("\\" + QString(letters_in_a_folder, 'd')).repeated(folders) + "\\bridge.group";
    ASSERT_GT(deep.size(), max_path);
    EXPECT_EQ(long_path(deep), (QLatin1String("\\\\?\\") + deep).toStdWString());
}
