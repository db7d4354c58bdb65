#include "group_file/file_identity.h"

#include "support/test_files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace shatterwick;
using namespace shatterwick::testing_support;

namespace {

std::optional<FileIdentity> no_identity(QString const&)
{
    return std::nullopt;
}

// Reads every identity but the output's.
std::optional<FileIdentity> all_but_the_output(QString const& path)
{
    return path.endsWith("_destroyed.Group") ? std::nullopt : file_identity(path);
}

// Gives each path the identity a table says, as a volume would that spells one file many ways.
struct Identities {
    static inline std::function<std::optional<FileIdentity>(QString const&)> table;
    static std::optional<FileIdentity> lookup(QString const& path) { return table(path); }
};

} // namespace

// The save is refused whenever the output is the chosen file, however the two names are spelled
// and however many names the file has; two files are told apart by the whole of their ids, as
// ReFS gives ids that share their low 64 bits.
TEST(SaveWouldReplace, RefusesTheChosenFilesIdentityUnderAnyName)
{
    QTemporaryDir folder;
    QString const chosen = folder.filePath("bridge.group");
    QString const output = folder.filePath("bridge_destroyed.Group");
    write_bytes(chosen, "Block\n");
    write_bytes(output, "earlier output\n");
    struct Case {
        char const* name;
        FileIdentity output;
        FileIdentity chosen;
        bool refused;
    };
    FileIdentity const file { 7, { 42, 0 } };
    Case const cases[] = {
        { "one file under two spellings", file, file, true },
        { "another file", file, { 7, { 43, 0 } }, false },
        { "ids alike in their low 64 bits", { 7, { 42, 1 } }, { 7, { 42, 2 } }, false },
        { "one id on two volumes", file, { 8, { 42, 0 } }, false },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Identities::table
            = [&](QString const& path) -> std::optional<FileIdentity> { return path == output ? c.output : c.chosen; };
        EXPECT_EQ(save_would_replace(output, chosen, Identities::lookup), c.refused);
    }
}

// Where the identities that rule out "the same file" cannot be read (a path the system will not
// open, a file held by another program), a save over an existing name is refused; a new name
// replaces nothing and needs none.
TEST(SaveWouldReplace, FailsClosedWhereAnIdentityCannotBeRead)
{
    QTemporaryDir folder;
    QString const chosen = folder.filePath("bridge.group");
    QString const output = folder.filePath("bridge_destroyed.Group");
    write_bytes(chosen, "Block\n");

    EXPECT_FALSE(save_would_replace(output, chosen));
    EXPECT_FALSE(save_would_replace(output, chosen, no_identity));

    write_bytes(output, "earlier output\n");
    EXPECT_FALSE(save_would_replace(output, chosen));
    EXPECT_TRUE(save_would_replace(output, chosen, no_identity));
    EXPECT_TRUE(save_would_replace(output, chosen, all_but_the_output));
}
