#include "group_file/replacement_file.h"

#if defined(_WIN32)
#include "support/file_holder.h"

#include <windows.h>
#endif
#include "support/folder_listing.h"
#include "support/scratch_mount.h"
#include "support/test_files.h"
#include "support/unprivileged_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

using namespace shatterwick;
using namespace shatterwick::testing_support;

namespace {

// The size of the scratch disks that a full disk is made on, and of what does not fit on them.
constexpr long small_disk_bytes = 64 * 1024;
constexpr std::size_t more_than_a_small_disk = 2 * small_disk_bytes;
// Room for the few small files of a test.
constexpr long scratch_disk_bytes = 1 << 20;

std::string const earlier_output = "earlier output\n";
std::string const new_output = "new output\n";

// Writes `bytes` whole through `file` and puts it in place.
bool write_whole(ReplacementFile& file, std::string_view bytes)
{
    return file.is_open() && file.write(bytes.data(), bytes.size()) && file.commit();
}

bool save(QString const& path, std::string_view bytes)
{
    ReplacementFile file(path);
    return write_whole(file, bytes);
}

// As a Destroy saves: refused where the save would replace `kept`.
bool save_sparing(QString const& path, QString const& kept, std::string_view bytes)
{
    ReplacementFile file(path);
    return !file.refuse_if_it_replaces(kept) && write_whole(file, bytes);
}

class ReplacementFileTest : public testing::Test {
protected:
    QString path(QString const& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
};

} // namespace

TEST_F(ReplacementFileTest, CreatesOrReplacesTheWholeFile)
{
    QString const output = path("out_destroyed.Group");
    ASSERT_TRUE(save(output, "first version, rather long\n"));
    EXPECT_EQ(read_bytes(output), "first version, rather long\n");
    // A new file gets the same permissions as any file created in that folder.
    write_bytes(path("reference"), "");
    EXPECT_EQ(QFileInfo(output).permissions(), QFileInfo(path("reference")).permissions());
    QFile::remove(path("reference"));

    ASSERT_TRUE(save(output, "second\n"));
    EXPECT_EQ(read_bytes(output), "second\n");
    EXPECT_EQ(folder_entries(folder.path()), QStringList { "out_destroyed.Group" });
}

// An output name of 250 characters is as good as any, though no temporary name beside it could
// be longer.
TEST_F(ReplacementFileTest, ANameNearTheLongestAllowedIsSaved)
{
    constexpr qsizetype near_the_longest = 250;
    QString const name = QString(near_the_longest - 16, 'n') + "_destroyed.Group";
    ASSERT_EQ(name.size(), near_the_longest);
    EXPECT_TRUE(save(path(name), new_output));
    EXPECT_EQ(read_bytes(path(name)), new_output);
    EXPECT_EQ(folder_entries(folder.path()), QStringList { name });
}

// The save refuses where the name holds the kept file, by whatever name leads to it, and then
// writes nothing, leaves nothing behind and keeps the file as it was; any other name is saved.
TEST_F(ReplacementFileTest, RefusesToReplaceTheKeptFileByAnyOfItsNames)
{
    struct Case {
        char const* name;
        char const* output; // The name saved under, beside the kept bridge.group.
        std::function<void(QString const& output, QString const& kept)> make; // What stands there.
        bool refused;
    };
    auto const nothing = [](QString const&, QString const&) { };
    Case const cases[] = {
        { "the kept file itself", "bridge.group", nothing, true },
#if defined(_WIN32)
        { "another case of its name", "BRIDGE.GROUP", nothing, true },
#else
        { "a link to it", "bridge_destroyed.Group",
            [](QString const& output, QString const& kept) { ASSERT_TRUE(QFile::link(kept, output)); }, true },
        { "a second hard link of it", "bridge_destroyed.Group",
            [](QString const& output, QString const& kept) {
                ASSERT_EQ(::link(QFile::encodeName(kept).constData(), QFile::encodeName(output).constData()), 0);
            },
            true },
#endif
        { "another file", "bridge_destroyed.Group",
            [](QString const& output, QString const&) { write_bytes(output, earlier_output); }, false },
        { "a new name", "bridge_destroyed.Group", nothing, false },
    };
    int number = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        QString const scene = path(QString("scene-%1").arg(++number));
        ASSERT_TRUE(QDir().mkdir(scene));
        QString const kept = scene + "/bridge.group";
        write_bytes(kept, earlier_output);
        QString const output = scene + "/" + c.output;
        c.make(output, kept);
        QStringList const before = folder_entries(scene);

        ReplacementFile file(output);
        ASSERT_TRUE(file.is_open());
        EXPECT_EQ(file.refuse_if_it_replaces(kept), c.refused);
        EXPECT_EQ(file.is_open(), !c.refused);
        if (c.refused) {
            EXPECT_EQ(folder_entries(scene), before);
        }
        EXPECT_EQ(write_whole(file, new_output), !c.refused);
        EXPECT_EQ(read_bytes(kept), earlier_output);
        EXPECT_EQ(read_bytes(output), c.refused ? earlier_output : new_output);
    }
}

#if !defined(_WIN32)
// A program that has the earlier output open reads it to its end after the save: the save gives
// the name a new file and never cuts or changes the one being read, however large. (On Windows a
// reader that does not share deletion holds the file: the save waits, then fails.)
TEST_F(ReplacementFileTest, AProgramReadingTheEarlierOutputReadsItWhole)
{
    constexpr std::size_t large = std::size_t { 3 } << 20;
    constexpr qint64 read_before_the_save = 1024;
    QString const output = path("out_destroyed.Group");
    std::string const earlier_bytes(large, 'e');
    write_bytes(output, earlier_bytes);
    QFile reader(output);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    ASSERT_EQ(reader.read(read_before_the_save).size(), read_before_the_save);

    ASSERT_TRUE(save(output, new_output));
    QByteArray const rest = reader.readAll();
    EXPECT_EQ(rest.size() + read_before_the_save, static_cast<qsizetype>(earlier_bytes.size()));
    EXPECT_EQ(rest.count('e'), rest.size());
    EXPECT_EQ(read_bytes(output), new_output);
}

// The output replaced keeps the earlier one's permission bits, and only those; a new one gets what
// the umask leaves of 0666. Modes are set and read with the system's own calls.
TEST_F(ReplacementFileTest, KeepsThePermissionBitsOfTheEarlierFileOnly)
{
    struct Case {
        bool earlier_file;
        mode_t earlier_mode; // Where there is an earlier file.
        mode_t umask;
        mode_t expected;
    };
    for (Case const c :
        { Case { true, 0640, 022, 0640 }, Case { true, 04755, 022, 0755 }, Case { true, 02750, 022, 0750 },
            Case { true, 01777, 022, 0777 }, Case { false, 0, 022, 0644 }, Case { false, 0, 027, 0640 } }) {
        SCOPED_TRACE(testing::Message() << std::oct << "earlier " << c.earlier_file << " " << c.earlier_mode
                                        << ", umask " << c.umask);
        QString const output = path("modes_destroyed.Group");
        QFile::remove(output);
        if (c.earlier_file) {
            write_bytes(output, earlier_output);
            ASSERT_EQ(::chmod(QFile::encodeName(output).constData(), c.earlier_mode), 0);
        }
        mode_t const before = ::umask(c.umask);
        bool const written = save(output, new_output);
        ::umask(before);
        ASSERT_TRUE(written);
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(output).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, c.expected);
    }
}
#endif

TEST_F(ReplacementFileTest, FailsWhereNoFileCanBeCreated)
{
    write_bytes(path("regular"), "x");
    QDir(folder.path()).mkdir("taken_destroyed.Group");
    write_bytes(path("taken_destroyed.Group/kept"), "kept");

    EXPECT_FALSE(save(path("regular/out_destroyed.Group"), new_output));
    EXPECT_FALSE(save(path("taken_destroyed.Group"), new_output));
    EXPECT_EQ(read_bytes(path("taken_destroyed.Group/kept")), "kept");
    EXPECT_EQ(read_bytes(path("regular")), "x");
}

TEST_F(ReplacementFileTest, FailsOnAReadOnlyFolder)
{
    ScratchMount mount(folder.path(), scratch_disk_bytes);
    if (!mount.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    ASSERT_TRUE(mount.make_read_only());
    EXPECT_FALSE(save(path("out_destroyed.Group"), new_output));
    EXPECT_TRUE(folder_entries(folder.path()).isEmpty());
}

// A large save given up leaves the earlier file as it was and nothing beside it. Where the file
// system frees a file only as its name goes, as under Wine, it is first cut down in steps of
// 64 MiB, each followed by an answer; elsewhere the name goes at once, and the close to a thread.
TEST_F(ReplacementFileTest, AGivenUpLargeSaveLeavesTheEarlierFileAndAnswersBetweenItsSteps)
{
    QString const output = path("out_destroyed.Group");
    ASSERT_TRUE(save(output, earlier_output));
    ReplacementFile file(output);
    std::string const mebibyte(std::size_t { 1 } << 20, 'x');
    for (int written = 0; written < 130; ++written)
        ASSERT_TRUE(file.write(mebibyte.data(), mebibyte.size()));
    int answers = 0;
    file.abandon([&] { ++answers; });
    EXPECT_EQ(read_bytes(output), earlier_output);
    EXPECT_EQ(folder_entries(folder.path()), QStringList { "out_destroyed.Group" });
#if defined(_WIN32)
    // Wine keeps a deleted file's name until the close; NTFS takes it at once.
    bool const name_stays = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    EXPECT_EQ(answers, name_stays ? 2 : 0); // Cut to 66 MiB, then to 2 MiB, which the close frees.
#else
    EXPECT_EQ(answers, 0);
#endif
    EXPECT_FALSE(file.commit());
}

TEST_F(ReplacementFileTest, FailedSaveOnAFullDiskKeepsTheEarlierFile)
{
    ScratchMount mount(folder.path(), small_disk_bytes);
    if (!mount.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root)";
    QString const output = path("out_destroyed.Group");
    ASSERT_TRUE(save(output, earlier_output));

    EXPECT_FALSE(save(output, std::string(more_than_a_small_disk, 'x')));
    EXPECT_EQ(read_bytes(output), earlier_output);
    EXPECT_EQ(folder_entries(folder.path()), QStringList { "out_destroyed.Group" });
}

TEST_F(ReplacementFileTest, AnImmutableEarlierFileIsNotReplaced)
{
    QString const output = path("out_destroyed.Group");
    write_bytes(output, earlier_output);
    if (!set_immutable(output, true))
        GTEST_SKIP() << "the file system here has no immutable attribute";
    bool const written = save(output, new_output);
    set_immutable(output, false);

    EXPECT_FALSE(written);
    EXPECT_EQ(read_bytes(output), earlier_output);
    EXPECT_EQ(folder_entries(folder.path()), QStringList { "out_destroyed.Group" });
}

#if !defined(_WIN32)
// As a user whom the output's folder takes no new file from, while the earlier output there may be
// written: the save writes over it in place, through a link too; with no earlier output, or one
// that may not be written, nothing is saved; the kept file is never written, even where that user
// may write it. A save that fails part-way leaves the earlier output empty, never cut short.
TEST_F(ReplacementFileTest, AnEarlierFileIsWrittenInPlaceWhereItsFolderTakesNoNewFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to run the save as the user nobody";
    struct Case {
        char const* name;
        // Prepares the scene in a folder of root's, 0755, that holds the kept bridge.group; gives
        // the name of the file whose bytes the case checks.
        std::function<QString(QString const& scene)> make;
        bool on_a_small_disk; // The scene is a tmpfs that the save fills part-way.
        std::string bytes; // What the save writes.
        bool succeeds;
        std::string expected; // In the file the case checks, after the save.
    };
    std::string const too_large(more_than_a_small_disk, 'x');
    auto const earlier_output_of_the_users = [](QString const& scene) {
        write_bytes(scene + "/bridge_destroyed.Group", earlier_output);
        give_to_nobody(scene + "/bridge_destroyed.Group");
        return scene + "/bridge_destroyed.Group";
    };
    Case const cases[] = {
        { "an earlier output that may be written", earlier_output_of_the_users, false, new_output, true, new_output },
        { "the output name a link to such a file in another such folder",
            [](QString const& scene) {
                QDir(scene).mkdir("locked");
                write_bytes(scene + "/locked/kept.Group", earlier_output);
                give_to_nobody(scene + "/locked/kept.Group");
                QFile::link("locked/kept.Group", scene + "/bridge_destroyed.Group");
                return scene + "/locked/kept.Group";
            },
            false, new_output, true, new_output },
        { "an earlier output that is a second name of a file of the user's elsewhere",
            [](QString const& scene) {
                QDir(scene).mkdir("users");
                give_to_nobody(scene + "/users");
                write_bytes(scene + "/users/important.txt", earlier_output);
                give_to_nobody(scene + "/users/important.txt");
                EXPECT_EQ(::link(QFile::encodeName(scene + "/users/important.txt").constData(),
                              QFile::encodeName(scene + "/bridge_destroyed.Group").constData()),
                    0);
                return scene + "/users/important.txt";
            },
            false, new_output, false, earlier_output },
        { "no earlier output", [](QString const& scene) { return scene + "/bridge.group"; }, false, new_output, false,
            earlier_output },
        { "an earlier output that may not be written",
            [](QString const& scene) {
                write_bytes(scene + "/bridge_destroyed.Group", earlier_output);
                return scene + "/bridge_destroyed.Group";
            },
            false, new_output, false, earlier_output },
        { "the output name a link to the kept file, which may be written",
            [](QString const& scene) {
                give_to_nobody(scene + "/bridge.group");
                QFile::link("bridge.group", scene + "/bridge_destroyed.Group");
                return scene + "/bridge.group";
            },
            false, new_output, false, earlier_output },
        { "a disk that fills part-way", earlier_output_of_the_users, true, too_large, false, "" },
    };
    // The user nobody passes through the test's folder to the scenes.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    int number = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        QString const scene = path(QString("in-place-%1").arg(++number));
        QDir().mkdir(scene);
        std::unique_ptr<ScratchMount> mount;
        if (c.on_a_small_disk) {
            mount = std::make_unique<ScratchMount>(scene, small_disk_bytes);
            if (!mount->mounted()) {
                ADD_FAILURE() << "cannot mount a tmpfs here, though root";
                continue;
            }
        }
        ASSERT_EQ(::chmod(QFile::encodeName(scene).constData(), 0755), 0);
        QString const kept = scene + "/bridge.group";
        write_bytes(kept, earlier_output);
        QString const checked = c.make(scene);
        QStringList const before = folder_entries(scene);

        int const outcome
            = run_as_nobody([&] { return save_sparing(scene + "/bridge_destroyed.Group", kept, c.bytes) ? 1 : 0; });
        EXPECT_EQ(outcome, c.succeeds ? 1 : 0);
        EXPECT_EQ(read_bytes(checked), c.expected);
        EXPECT_EQ(read_bytes(kept), earlier_output);
        EXPECT_EQ(folder_entries(scene), before);
        if (QFileInfo(scene + "/locked").isDir()) {
            EXPECT_EQ(folder_entries(scene + "/locked"), QStringList { "kept.Group" });
        }
        if (QFileInfo(scene + "/users").isDir()) {
            EXPECT_EQ(folder_entries(scene + "/users"), QStringList { "important.txt" });
        }
    }
}

// Where the folder takes no new file and the name leads to the kept file, which that user may
// write, the save is refused before anything is opened for writing: the kernel reports no close
// of the kept file by a writer.
TEST_F(ReplacementFileTest, AKeptFileIsNeverOpenedForWriting)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to run the save as the user nobody";
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    QString const kept = path("bridge.group");
    write_bytes(kept, earlier_output);
    give_to_nobody(kept);
    ASSERT_TRUE(QFile::link("bridge.group", path("bridge_destroyed.Group")));
    int const watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(kept).constData(), IN_CLOSE_WRITE), 0);

    int const outcome
        = run_as_nobody([&] { return save_sparing(path("bridge_destroyed.Group"), kept, new_output) ? 1 : 0; });
    inotify_event events[4] {};
    ssize_t const told = ::read(watch, events, sizeof events);
    ::close(watch);

    EXPECT_EQ(outcome, 0);
    EXPECT_EQ(told, -1) << "the kept file was opened for writing";
    EXPECT_EQ(read_bytes(kept), earlier_output);
}
#endif

// The scenes are made on the Unix side (tests/support/make_locked_folder_scene.sh), so that the same
// folders are tried on Linux and under Wine: folders that take no new file even from root, where the
// save writes over the earlier output in place, unless that file has a second name elsewhere,
// whose file the text would go into too.
TEST_F(ReplacementFileTest, AnEarlierFileIsWrittenInPlaceOnlyWhereItHasNoOtherName)
{
    QString const scenes = scene_folder("locked");
    if (scenes.isEmpty())
        GTEST_SKIP() << "SHATTERWICK_SCENES is not set: CTest makes the scenes and sets it";
    if (!QFileInfo::exists(scenes + "/single/bridge.group"))
        GTEST_SKIP() << "CTest could not lock a folder here (needs root and the immutable attribute)";
    struct Case {
        char const* scene;
        bool succeeds;
        std::string output;
    };
    Case const cases[] = {
        { "single", true, new_output },
        { "linked", false, earlier_output },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.scene);
        QString const scene = scenes + "/" + c.scene;
        std::string const kept = read_bytes(scene + "/bridge.group");
        QStringList const before = folder_entries(scene);
        EXPECT_EQ(save_sparing(scene + "/bridge_destroyed.Group", scene + "/bridge.group", new_output), c.succeeds);
        EXPECT_EQ(read_bytes(scene + "/bridge_destroyed.Group"), c.output);
        EXPECT_EQ(read_bytes(scene + "/bridge.group"), kept);
        EXPECT_EQ(folder_entries(scene), before);
    }
    EXPECT_EQ(read_bytes(scenes + "/elsewhere/important.txt"), earlier_output);
    EXPECT_EQ(folder_entries(scenes + "/elsewhere"), QStringList { "important.txt" });
}

#if defined(_WIN32)
// Virus scanners, the search indexer and sync clients open a file they have just seen for a moment
// without letting anyone replace it: the save waits that out and puts the file in place.
TEST_F(ReplacementFileTest, AnEarlierFileHeldForAMomentIsReplacedAfterAll)
{
    constexpr int held_milliseconds = 1000;
    QString const output = path("bridge_destroyed.Group");
    write_bytes(output, earlier_output);
    FileHolder const holder(output, held_milliseconds);
    ASSERT_TRUE(holder.holding());

    EXPECT_TRUE(save(output, new_output));
    EXPECT_EQ(read_bytes(output), new_output);
    EXPECT_EQ(folder_entries(folder.path()), QStringList { "bridge_destroyed.Group" });
}
#endif
