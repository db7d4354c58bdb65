#include "group_file/group_file.h"

#include "support/folder_listing.h"
#include "support/scratch_mount.h"
#include "support/test_files.h"
#if !defined(_WIN32)
#include "support/user_locale.h"
#endif

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#endif

#include <clocale>
#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

using namespace shatterwick;
using namespace shatterwick::testing_support;
using namespace std::string_literals;

namespace {

// The slices that a file is read and saved in.
constexpr std::size_t slice = std::size_t { 1 } << 20;
// Room for the few small files of a test.
constexpr long scratch_disk_bytes = 1 << 20;
// Longer than a few slices.
constexpr std::size_t several_slices = 3 * slice;

class GroupFile : public testing::Test {
protected:
    QString path(QString const& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
};

} // namespace

TEST_F(GroupFile, ReadFailsForEveryPathThatIsNotAReadableGroupFile)
{
    write_bytes(path("plain.group"), "Block\n");
    write_bytes(path("bad_start.group"), undecodable_byte() + "Block\n");
    write_bytes(path("bad_end.group"), "Block\n" + undecodable_byte());
    QDir(folder.path()).mkdir("folder.group");
    QString const paths[] = {
        "...",
        path("missing.group"),
        path("folder.group"),
        path("plain.group/inner.group"),
        path("bad_start.group"),
        path("bad_end.group"),
    };
    for (auto const& p : paths) {
        SCOPED_TRACE(p.toStdString());
        EXPECT_FALSE(read_group_file(p));
    }
}

TEST_F(GroupFile, ReadGivesWholeTextWithLfLineEnds)
{
    struct Case {
        char const* name;
        std::string bytes;
        std::string text;
    };
    Case const cases[] = {
        { "empty.group", "", "" },
        { "only_crs.group", "\r\r\r", "\n\n\n" },
        { "mixed.group", "Block\r\n{\r\n  A = 1;\r}\n\0end"s, "Block\n{\n  A = 1;\n}\n\0end"s },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        write_bytes(path(c.name), c.bytes);
        auto const text = read_group_file(path(c.name));
        ASSERT_TRUE(text);
        EXPECT_EQ(*text, c.text);
    }
}

TEST_F(GroupFile, ReadsAndWritesNamesWithAnyCharacters)
{
    QString const name = path(QString::fromUtf8("bridge \xC3\xA9 \xD0\xB6 \xF0\x9F\x94\xA5.group"));
    ASSERT_TRUE(write_group_file(name, "Block\n"));
    EXPECT_EQ(read_group_file(name), "Block\n");
}

TEST_F(GroupFile, ReadNeverOpensTheFileForWriting)
{
    ScratchMount mount(folder.path(), scratch_disk_bytes);
    if (!mount.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    write_bytes(path("chosen.group"), "Block\n");
    ASSERT_TRUE(mount.make_read_only());
    EXPECT_EQ(read_group_file(path("chosen.group")), "Block\n");
}

// With Windows-1252 as the system encoding a character outside the code page cannot be saved. It
// never comes from a decoded file, so this is the last guard: the save fails as a whole rather than
// write a stand-in, and an earlier output stays.
TEST_F(GroupFile, TextTheSystemEncodingCannotHoldIsNotSaved)
{
#if defined(_WIN32)
    if (GetACP() != 1252)
        GTEST_SKIP() << "the ANSI code page is not 1252";
#else
    testing_support::UserLocale const cp1252("en_US.CP1252");
    if (!cp1252.is_installed())
        GTEST_SKIP() << "locale en_US.CP1252 is missing: scripts/lib/install-deps.sh generates it";
#endif
    QString const output = path("out_destroyed.Group");
    write_bytes(output, "earlier output\n");
    bool const saved = write_group_file(output, "Block\n" + std::string(several_slices, 'x') + "\xD0\xB6\n");

    EXPECT_FALSE(saved);
    EXPECT_EQ(read_bytes(output), "earlier output\n");
    EXPECT_EQ(folder_entries(folder.path()), QStringList { "out_destroyed.Group" });
}

#if !defined(_WIN32)

// In UTF-8 (the C locale of the tests) the file comes a megabyte at a time into the buffer that is
// checked in place: a character stands across the first cut, CR LF across the second. A file
// whose size the system gives as 0 is read to its end all the same.
TEST_F(GroupFile, ReadTakesAUtf8FileWholeWhateverItsSlicesAndItsGivenSize)
{
    std::string const start(slice - 1, 'x');
    std::string const middle(slice - 2, 'y');
    write_bytes(path("utf8.group"), start + "\xC3\xA9" + middle + "\r\nend");
    auto const text = read_group_file(path("utf8.group"));
    ASSERT_TRUE(text);
    EXPECT_TRUE(*text == start + "\xC3\xA9" + middle + "\nend");

    ASSERT_EQ(QFileInfo("/proc/version").size(), 0);
    std::ifstream version_file("/proc/version", std::ios::binary);
    std::string const version { std::istreambuf_iterator<char>(version_file), std::istreambuf_iterator<char>() };
    ASSERT_FALSE(version.empty());
    EXPECT_EQ(read_group_file("/proc/version"), version);
}

// Outside UTF-8 the file is decoded a megabyte at a time as it is read; a character of two bytes
// stands across the first cut here, and CR LF across the second.
TEST_F(GroupFile, ReadDecodesSliceBySliceWhereTheSystemEncodingIsNotUtf8)
{
    testing_support::UserLocale const euc_jp("ja_JP.EUC-JP");
    if (!euc_jp.is_installed())
        GTEST_SKIP() << "locale ja_JP.EUC-JP is missing: scripts/lib/install-deps.sh generates it";
    std::string const start(slice - 1, 'x');
    std::string const middle(slice - 2, 'y');
    write_bytes(path("euc.group"), start + "\xB0\xA1" + middle + "\r\n\xC9\xBD");
    write_bytes(path("cut.group"), start + "\xB0");
    auto const text = read_group_file(path("euc.group"));
    bool const cut_is_read = read_group_file(path("cut.group")).has_value();

    ASSERT_TRUE(text);
    EXPECT_TRUE(*text == start + "\xE4\xBA\x9C" + middle + "\n\xE8\xA1\xA8");
    EXPECT_FALSE(cut_is_read);
}

// The user's codeset comes from the environment, whatever the process's global locale says: Qt
// switches that one to UTF-8 at start-up where the user's codeset is not.
TEST_F(GroupFile, FilesFollowTheUsersCodesetWhenTheGlobalLocaleIsSwitchedToUtf8)
{
    testing_support::UserLocale const cp1252("en_US.CP1252");
    if (!cp1252.is_installed())
        GTEST_SKIP() << "locale en_US.CP1252 is missing: scripts/lib/install-deps.sh generates it";
    ASSERT_TRUE(std::setlocale(LC_CTYPE, "C.UTF-8"));
    write_bytes(path("caf\xC3\xA9.group"), "caf\xE9 \x80\r\n");
    auto const text = read_group_file(path("caf\xC3\xA9.group"));
    bool const saved = text && write_group_file(path("out.group"), *text + "\xC3\xBC\n");
    std::setlocale(LC_CTYPE, "C");

    EXPECT_EQ(text, "caf\xC3\xA9 \xE2\x82\xAC\n");
    EXPECT_TRUE(saved);
    EXPECT_EQ(read_bytes(path("out.group")), "caf\xE9 \x80\n\xFC\n");
}

#endif

TEST_F(GroupFile, SaveStreamedInPiecesWritesTheWholeText)
{
    // Pieces of every length, one of them longer than the save's write slice.
    std::string const long_run(several_slices, 'y');
    std::string_view const pieces[] = { "Block\n", "", long_run, "\n{\n", "}" };
    QString const output = path("out_destroyed.Group");
    GroupFileSave save(output);
    for (auto piece : pieces)
        ASSERT_TRUE(save.write(piece));
    ASSERT_TRUE(save.commit());
    EXPECT_EQ(read_bytes(output), as_saved("Block\n" + long_run + "\n{\n}"));
}
