// A file too large for the memory the process may use ends the run in its read step, not in a
// crash; one that fits is processed as usual. Each case runs in a child process whose address
// space is limited.

#include "support/test_files.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using namespace shatterwick::testing_support;

namespace {

struct ProbeRun {
    int exit_code;
    std::string output;
};

ProbeRun run_probe(QString const& file, int headroom_mib)
{
    QProcess probe;
    probe.setProgram(SHATTERWICK_MEMORY_LIMIT_PROBE);
    probe.setArguments({ file, QString::number(headroom_mib) });
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start();
    probe.waitForFinished(120000);
    return { probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1, probe.readAll().toStdString() };
}

// A group file of about `size` bytes whose one block gets a section.
void write_group_file_of_size(QString const& path, std::size_t size)
{
    std::string text = "Block\n  DamageThreshold = 1;\n  DeleteAfterDeath = 1;\n";
    text += std::string(size, 'x');
    write_bytes(path, text);
}

} // namespace

TEST(MemoryLimit, FileLargerThanTheLimitCannotBeReadAndNothingCrashes)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves its own address space and aborts when allocation fails";
#endif
    QTemporaryDir folder;
    struct Case {
        char const* name;
        std::size_t size;
        char const* outcome;
    };
    Case const cases[] = {
        { "larger than the limit", std::size_t { 96 } << 20, "read failed\n" },
        { "well within the limit", std::size_t { 4 } << 20, "created\n" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        QString const input = folder.filePath("bridge.group");
        QString const output = folder.filePath("bridge_destroyed.Group");
        QFile::remove(output);
        write_group_file_of_size(input, c.size);
        auto const run = run_probe(input, 64);
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.output, std::string(c.outcome) + "still running\n");
        EXPECT_EQ(QFile::exists(output), c.size < (std::size_t { 64 } << 20));
    }
}
