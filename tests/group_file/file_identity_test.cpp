#include "group_file/file_identity.h"

#include "support/test_files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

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

} // namespace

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
