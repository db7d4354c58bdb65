#include "group_file/file_identity.h"

#include "support/test_files.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <unistd.h>
#endif

using namespace shatterwick;
using namespace shatterwick::testing_support;

#if !defined(_WIN32)
// The system's own names for one file (a hard link, a symbolic link) give one identity, and
// another file another; a name with nothing at it has none.
TEST(FileIdentity, IsTheFilesWhateverNameLeadsToIt)
{
    QTemporaryDir folder;
    QString const file = folder.filePath("bridge.group");
    write_bytes(file, "Block\n");
    write_bytes(folder.filePath("other.group"), "Block\n");
    ASSERT_EQ(::symlink("bridge.group", QFile::encodeName(folder.filePath("linked.group")).constData()), 0);
    ASSERT_EQ(
        ::link(QFile::encodeName(file).constData(), QFile::encodeName(folder.filePath("second.group")).constData()), 0);

    auto const identity = file_identity(file);
    ASSERT_TRUE(identity);
    EXPECT_TRUE(identity->same_file(file_identity(folder.filePath("linked.group")).value()));
    EXPECT_TRUE(identity->same_file(file_identity(folder.filePath("second.group")).value()));
    EXPECT_FALSE(identity->same_file(file_identity(folder.filePath("other.group")).value()));
    EXPECT_FALSE(file_identity(folder.filePath("missing.group")));
}
#endif

// No volume here gives ids that share their low 64 bits, as ReFS's do: the whole of both ids, and
// the volume, tell two files apart.
TEST(FileIdentity, TellsFilesApartByTheWholeOfTheirIds)
{
    struct Case {
        char const* name;
        FileIdentity other;
        bool same;
    };
    FileIdentity const file { 7, { 42, 0 } };
    Case const cases[] = {
        { "the same ids", { 7, { 42, 0 } }, true },
        { "another file", { 7, { 43, 0 } }, false },
        { "ids alike in their low 64 bits", { 7, { 42, 1 } }, false },
        { "one id on two volumes", { 8, { 42, 0 } }, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(file.same_file(c.other), c.same);
    }
}
