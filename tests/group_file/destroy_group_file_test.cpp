#include "group_file/destroy_group_file.h"

#if defined(_WIN32)
#include "support/file_holder.h"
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

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

using namespace shatterwick;
using namespace shatterwick::testing_support;

namespace {

constexpr char const* marked_block = "Block\n"
                                     "{\n"
                                     "  DamageThreshold = 1;\n"
                                     "  DeleteAfterDeath = 1;\n"
                                     "}\n";

constexpr char const* marked_block_destroyed = "Block\n"
                                               "{\n"
                                               "  DamageThreshold = 1;\n"
                                               "  DeleteAfterDeath = 1;\n"
                                               "  Damaged\n"
                                               "  {\n"
                                               "    5 = 1;\n"
                                               "    17 = 1;\n"
                                               "  }\n"
                                               "}\n";

// Room for the few small files of a test; a disk that a Destroy of many blocks fills, and a chosen
// file of blocks that fits on it but, each block damaged, no longer does.
constexpr long scratch_disk_bytes = 1 << 20;
constexpr long small_disk_bytes = 64 * 1024;
constexpr std::size_t fills_a_small_disk_once_damaged = 40 * 1024;
// Far longer than a run that waits on nothing takes.
constexpr auto longest_run = std::chrono::seconds(5);

DamagePattern ids_5_and_17(int)
{
    return { { 5, 17 }, { "5 = 1;", "17 = 1;" } };
}

// A folder with a chosen bridge.group, and whatever a case puts there to stop the save; undone
// when the case ends, so that the folder can be removed.
struct Scene {
    explicit Scene(QString at)
        : folder(std::move(at))
    {
        QDir().mkdir(folder);
        write_chosen();
    }
    ~Scene()
    {
        mount.reset();
        if (immutable)
            set_immutable(output(), false);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(output(), QFile::ReadOwner | QFile::WriteOwner);
    }
    Scene(Scene const&) = delete;
    Scene& operator=(Scene const&) = delete;

    QString chosen() const { return folder + "/bridge.group"; }
    QString output() const { return folder + "/bridge_destroyed.Group"; }
    void write_chosen() const { write_bytes(chosen(), marked_block); }

    QString folder;
    std::unique_ptr<ScratchMount> mount;
#if defined(_WIN32)
    std::unique_ptr<FileHolder> holder; // Another program that holds the output open.
#endif
    bool immutable { false };
};

class DestroyGroupFile : public testing::Test {
protected:
    QString path(QString const& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
};

} // namespace

TEST_F(DestroyGroupFile, WritesTheCopyBesideTheChosenFileWithTheDrawOfTheLevel)
{
    write_bytes(path("bridge.group"), marked_block);
    int drawn_level = -1;
    auto const outcome = destroy_group_file(path("bridge.group"), 70, [&](int level) {
        drawn_level = level;
        return ids_5_and_17(level);
    });
    EXPECT_EQ(outcome, DestroyOutcome::created);
    EXPECT_EQ(drawn_level, 70);
    EXPECT_EQ(read_bytes(path("bridge_destroyed.Group")), as_saved(marked_block_destroyed));
    EXPECT_EQ(read_bytes(path("bridge.group")), marked_block);
    EXPECT_EQ(folder_entries(folder.path()), (QStringList { "bridge.group", "bridge_destroyed.Group" }));
}

TEST_F(DestroyGroupFile, ReadFailuresDrawNothingAndCreateNothing)
{
    write_bytes(path("regular"), "x");
    write_bytes(path("undecodable.group"), marked_block + undecodable_byte());
    QDir(folder.path()).mkdir("folder.group");
    QString const chosen[] = {
        path("missing.group"),
        path("folder.group"),
        path("regular/inner.group"),
        path("undecodable.group"),
    };
    QStringList const before = folder_entries(folder.path());
    for (auto const& c : chosen) {
        SCOPED_TRACE(c.toStdString());
        bool drawn = false;
        auto const outcome = destroy_group_file(c, 100, [&](int level) {
            drawn = true;
            return ids_5_and_17(level);
        });
        EXPECT_EQ(outcome, DestroyOutcome::read_failed);
        EXPECT_FALSE(drawn);
        EXPECT_EQ(folder_entries(folder.path()), before);
        EXPECT_TRUE(folder_entries(path("folder.group")).isEmpty());
    }
}

// An exception in the draw ends the run as a failed save, and the earlier output stays; or, a fault
// in a debug build, it goes through. The rule is run_step_catching_failures_and_release_build_faults
// in destroy_group_file.cpp.
TEST_F(DestroyGroupFile, AnExceptionInTheDrawEndsTheRunWithoutAnOutput)
{
#if defined(NDEBUG)
    bool const faults_go_through = false;
#else
    bool const faults_go_through = true;
#endif
    struct Case {
        char const* name;
        std::function<void()> raise;
        bool fault;
    };
    Case const cases[] = {
        { "random source fails", [] { throw std::system_error(std::make_error_code(std::errc::io_error)); }, false },
        { "out of memory", [] { throw std::bad_alloc(); }, false },
        { "a size past what can be allocated", [] { throw std::length_error("too long"); }, false },
        { "a programming error", [] { throw std::out_of_range("index"); }, true },
        { "not a standard exception", [] { throw 42; }, true },
    };
    write_bytes(path("bridge.group"), marked_block);
    write_bytes(path("bridge_destroyed.Group"), "earlier output\n");
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const run = [&] {
            return destroy_group_file(path("bridge.group"), 100, [&](int level) {
                c.raise();
                return ids_5_and_17(level);
            });
        };
        if (c.fault && faults_go_through) {
            EXPECT_ANY_THROW(static_cast<void>(run()));
        } else {
            EXPECT_EQ(run(), DestroyOutcome::save_failed);
        }
        EXPECT_EQ(read_bytes(path("bridge_destroyed.Group")), "earlier output\n");
        EXPECT_EQ(folder_entries(folder.path()), (QStringList { "bridge.group", "bridge_destroyed.Group" }));
    }
}

namespace {

// Every way the output cannot be saved that a user meets, each made for real in a folder of its
// own. Prepares the folder that holds bridge.group: the earlier output, and what stops the save.
// An empty answer means the case is made; otherwise it says why it cannot be made here.
struct SaveFailure {
    char const* name;
    std::function<std::string(Scene&)> make;
    bool unprivileged { false }; // Run as a user who is not root, where the tests run as root.
};

void PrintTo(SaveFailure const& failure, std::ostream* out)
{
    *out << failure.name;
}

std::string const earlier = "earlier output\n";

std::vector<SaveFailure> save_failures()
{
    return {
        { "FolderAtTheOutputName",
            [](Scene& scene) -> std::string {
                QDir(scene.folder).mkdir("bridge_destroyed.Group");
                return std::string();
            } },
        { "ReadOnlyEarlierOutput",
            [](Scene& scene) -> std::string {
                write_bytes(scene.output(), earlier);
                QFile::setPermissions(scene.output(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
                return std::string();
            },
            true },
#if defined(_WIN32)
        // Windows lets anyone create files in a folder marked read-only; a read-only mount stops it.
        { "ReadOnlyFileSystemFolder",
            [](Scene& scene) -> std::string {
                QString const read_only = scene_folder("read-only");
                if (!QFileInfo::exists(read_only + "/bridge.group"))
                    return "CTest made no read-only mount on the Unix side (needs root)";
                scene.folder = read_only;
                return std::string();
            } },
        { "EarlierOutputHeldOpen",
            [](Scene& scene) -> std::string {
                write_bytes(scene.output(), earlier);
                scene.holder = std::make_unique<FileHolder>(scene.output());
                return scene.holder->holding() ? std::string() : "the helper could not open the file";
            } },
#else
        // Windows keeps no one from creating files in a folder marked read-only.
        { "FolderThatCannotBeWritten",
            [](Scene& scene) -> std::string {
                QFile::setPermissions(scene.folder,
                    QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                        | QFile::ExeOther);
                return std::string();
            },
            true },
        { "ImmutableEarlierOutput",
            [](Scene& scene) -> std::string {
                write_bytes(scene.output(), earlier);
                if (!set_immutable(scene.output(), true))
                    return "the file system here has no immutable attribute";
                scene.immutable = true;
                return "";
            } },
        { "ReadOnlyFileSystem",
            [](Scene& scene) -> std::string {
                scene.mount = std::make_unique<ScratchMount>(scene.folder, scratch_disk_bytes);
                if (!scene.mount->mounted())
                    return "cannot mount a tmpfs here (needs root)";
                scene.write_chosen();
                write_bytes(scene.output(), earlier);
                return scene.mount->make_read_only() ? "" : "cannot remount the tmpfs read-only";
            } },
        { "FullDisk",
            [](Scene& scene) -> std::string {
                scene.mount = std::make_unique<ScratchMount>(scene.folder, small_disk_bytes);
                if (!scene.mount->mounted())
                    return "cannot mount a tmpfs here (needs root)";
                // Every block gets a section.
                std::string chosen;
                while (chosen.size() < fills_a_small_disk_once_damaged)
                    chosen += marked_block;
                write_bytes(scene.folder + "/bridge.group", chosen);
                write_bytes(scene.output(), earlier);
                return "";
            } },
#endif
    };
}

// The scenes of links and FIFOs, made on the Unix side before the test starts
// (tests/support/make_link_scenes.sh), so that the same ones are tried on Linux and under Wine,
// which cannot make them itself.
class DestroyGroupFileInLinkScenes : public DestroyGroupFile {
protected:
    void SetUp() override
    {
        if (scenes.isEmpty())
            GTEST_SKIP() << "SHATTERWICK_SCENES is not set: CTest makes the scenes and sets it";
    }

    QString const scenes = scene_folder("links");
};

class DestroyGroupFileSaveFailure : public DestroyGroupFile, public testing::WithParamInterface<SaveFailure> { };

} // namespace

// The run ends as a save failure, an earlier output keeps its bytes, no temporary file stays and the
// chosen file is as it was. One test a case, so that a case this machine cannot make skips on its own.
TEST_P(DestroyGroupFileSaveFailure, KeepsTheEarlierOutputAndLeavesNothingBehind)
{
    SaveFailure const& c = GetParam();
    Scene scene(path("scene"));
    if (std::string const why = c.make(scene); !why.empty())
        GTEST_SKIP() << "cannot be made here: " << why;
    std::string const chosen = read_bytes(scene.chosen());
    QStringList const before = folder_entries(scene.folder);
    auto destroy = [&] { return static_cast<int>(destroy_group_file(scene.chosen(), 100, ids_5_and_17)); };
    int const outcome = c.unprivileged ? run_unprivileged(folder.path(), destroy) : destroy();
    EXPECT_EQ(outcome, static_cast<int>(DestroyOutcome::save_failed));
#if defined(_WIN32)
    scene.holder.reset(); // The other program lets go, so that the output can be read.
#endif
    if (QFileInfo(scene.output()).isFile()) {
        EXPECT_EQ(read_bytes(scene.output()), earlier);
    }
    EXPECT_EQ(read_bytes(scene.chosen()), chosen);
    EXPECT_EQ(folder_entries(scene.folder), before);
}

INSTANTIATE_TEST_SUITE_P(SaveFailures, DestroyGroupFileSaveFailure, testing::ValuesIn(save_failures()),
    [](testing::TestParamInfo<SaveFailure> const& test) { return std::string(test.param.name); });

#if !defined(_WIN32)
// The open of a FIFO waits for the other end, and a device is no file to save over: neither is
// read or written, whether it stands at the chosen name, at the output name or at the end of a link
// from it, and the run ends at once. A run that waited is let go by opening the other end.
TEST_F(DestroyGroupFile, AFifoOrADeviceIsNeitherReadNorWrittenAndNothingWaitsOnIt)
{
    struct Case {
        char const* name;
        char const* special; // The special file, beside the chosen bridge.group.
        bool device;
        char const* link; // A link to it at this name, if any.
        DestroyOutcome outcome;
    };
    Case const cases[] = {
        { "a FIFO chosen", "bridge.group", false, nullptr, DestroyOutcome::read_failed },
        { "a link to a FIFO chosen", "fifo", false, "bridge.group", DestroyOutcome::read_failed },
        { "a FIFO at the output name", "bridge_destroyed.Group", false, nullptr, DestroyOutcome::save_failed },
        { "the output name a link to a FIFO", "fifo", false, "bridge_destroyed.Group", DestroyOutcome::save_failed },
        { "the output name a link to a device", "null", true, "bridge_destroyed.Group", DestroyOutcome::save_failed },
    };
    int number = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        QString const scene = path(QString("special-%1").arg(++number));
        QDir().mkdir(scene);
        QByteArray const special = QFile::encodeName(scene + "/" + c.special);
        if (QString(c.special) != "bridge.group" && (!c.link || QString(c.link) != "bridge.group"))
            write_bytes(scene + "/bridge.group", marked_block);
        dev_t const null_device = makedev(1, 3); // As /dev/null is numbered.
        if (c.device && ::mknod(special.constData(), S_IFCHR | 0666, null_device) != 0) {
            std::cout << "cannot make a device node here (needs root): " << c.name << " not tried\n";
            continue;
        }
        if (!c.device) {
            ASSERT_EQ(::mkfifo(special.constData(), 0666), 0);
        }
        if (c.link) {
            ASSERT_TRUE(QFile::link(c.special, scene + "/" + c.link));
        }
        QStringList const before = folder_entries(scene);

        auto run = std::async(
            std::launch::async, [&] { return destroy_group_file(scene + "/bridge.group", 100, ids_5_and_17); });
        if (run.wait_for(longest_run) != std::future_status::ready) {
            ADD_FAILURE() << "the run waits on the FIFO";
            ::close(::open(special.constData(), O_RDWR | O_NONBLOCK));
        }
        EXPECT_EQ(run.get(), c.outcome);
        EXPECT_EQ(folder_entries(scene), before);
        struct stat status {};
        ASSERT_EQ(::stat(special.constData(), &status), 0);
        EXPECT_TRUE(c.device ? S_ISCHR(status.st_mode) : S_ISFIFO(status.st_mode));
    }
}
#endif

#if defined(_WIN32)
// Wine shows a Unix FIFO to Windows programs as a file whose open may wait for the other end. A
// run that waited is let go by opening the other end.
TEST_F(DestroyGroupFileInLinkScenes, AFifoIsNeitherReadNorWrittenAndNothingWaitsOnIt)
{
    struct Case {
        char const* scene;
        char const* fifo;
        DestroyOutcome outcome;
    };
    Case const cases[] = {
        { "fifo-chosen", "bridge.group", DestroyOutcome::read_failed },
        { "fifo-output", "bridge_destroyed.Group", DestroyOutcome::save_failed },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.scene);
        QString const scene = scenes + "/" + c.scene;
        QStringList const before = folder_entries(scene);
        auto run = std::async(
            std::launch::async, [&] { return destroy_group_file(scene + "/bridge.group", 100, ids_5_and_17); });
        if (run.wait_for(longest_run) != std::future_status::ready) {
            ADD_FAILURE() << "the run waits on the FIFO";
            QFile other_end(scene + "/" + c.fifo);
            static_cast<void>(other_end.open(QIODevice::ReadWrite));
        }
        EXPECT_EQ(run.get(), c.outcome);
        EXPECT_EQ(folder_entries(scene), before);
    }
}
#endif

#if defined(_WIN32)
// Windows's own symbolic links, where the system lets this user make them (an administrator, or
// developer mode): the output name leads through a link to a folder and then "..", and wherever the
// system takes that, the save lands on the file the system opens through the name, never on the
// chosen file, and the link stays.
TEST_F(DestroyGroupFile, ChosenFileIsNeverReplacedThroughAWindowsLink)
{
    QDir(folder.path()).mkpath("real/sub");
    write_bytes(path("bridge.group"), marked_block);
    write_bytes(path("real/bridge.group"), earlier);
    auto const native = [&](QString const& name) { return QDir::toNativeSeparators(path(name)).toStdWString(); };
    if (!CreateSymbolicLinkW(native("d").c_str(), L"real\\sub",
            SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)
        || !CreateSymbolicLinkW(native("bridge_destroyed.Group").c_str(), L"d\\..\\bridge.group",
            SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE))
        GTEST_SKIP() << "the system lets this user make no symbolic link (error " << GetLastError() << ")";
    // Wine says that it made the link, and makes none.
    DWORD const made = GetFileAttributesW(native("bridge_destroyed.Group").c_str());
    if (made == INVALID_FILE_ATTRIBUTES || (made & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        GTEST_SKIP() << "the system said that it made a symbolic link, but none stands (as under Wine)";
    bool const leads_to_chosen = read_bytes(path("bridge_destroyed.Group")) == marked_block;
    QStringList const before = folder_entries(folder.path());

    DestroyOutcome const outcome = destroy_group_file(path("bridge.group"), 100, ids_5_and_17);
    EXPECT_EQ(outcome, leads_to_chosen ? DestroyOutcome::save_failed : DestroyOutcome::created);
    EXPECT_EQ(read_bytes(path("bridge.group")), marked_block);
    EXPECT_EQ(
        read_bytes(path("bridge_destroyed.Group")), leads_to_chosen ? marked_block : as_saved(marked_block_destroyed));
    EXPECT_EQ(folder_entries(folder.path()), before);
    EXPECT_EQ(folder_entries(path("real")), (QStringList { "bridge.group", "sub" }));
    DWORD const attributes = GetFileAttributesW(native("bridge_destroyed.Group").c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0);
}
#endif

namespace {

// Records what a run tells, and stops it at the first call that `stop_at` picks.
class RecordedProgress final : public DestroyProgress {
public:
    explicit RecordedProgress(std::function<bool(std::uint64_t done, std::uint64_t total)> stop = {})
        : stop_at(std::move(stop))
    {
    }

    bool report_progress(std::uint64_t done, std::uint64_t total) override
    {
        told.emplace_back(done, total);
        return !stop_at || !stop_at(done, total);
    }

    std::vector<std::pair<std::uint64_t, std::uint64_t>> told;

private:
    std::function<bool(std::uint64_t, std::uint64_t)> stop_at;
};

} // namespace

// A run tells how far it has come a megabyte at a time, through the reading and then the saving,
// and a stop at either ends it with nothing created or changed.
TEST_F(DestroyGroupFile, ProgressFollowsTheRunAndAStopAnywhereChangesNothing)
{
    // A little past three megabytes: the reading tells four times, and the saving, of a text
    // longer still, more than twice.
    constexpr std::size_t megabyte = std::size_t { 1 } << 20;
    constexpr std::size_t file_megabytes = 3;
    constexpr std::size_t reading_reports = file_megabytes + 1;
    constexpr std::size_t saving_reports_at_least = 2;
    std::string chosen;
    while (chosen.size() < file_megabytes * megabyte)
        chosen += marked_block;
    write_bytes(path("bridge.group"), chosen);
    auto const file_size = static_cast<std::uint64_t>(chosen.size());

    RecordedProgress whole_run;
    ASSERT_EQ(destroy_group_file(path("bridge.group"), 100, ids_5_and_17, &whole_run), DestroyOutcome::created);
    ASSERT_GE(whole_run.told.size(), reading_reports + saving_reports_at_least);
    for (std::size_t i = 0; i < whole_run.told.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(whole_run.told[i].second, 2 * file_size);
        EXPECT_LE(whole_run.told[i].first, 2 * file_size);
        if (i > 0) {
            EXPECT_GE(whole_run.told[i].first, whole_run.told[i - 1].first);
        }
    }
    // The reading counts the first half of the way and ends where the file does; the saving counts
    // the second half, and tells last past nine tenths of the way.
    auto const nine_tenths_of_the_way = 2 * file_size * 9 / 10;
    EXPECT_EQ(whole_run.told[reading_reports - 1].first, file_size);
    EXPECT_GT(whole_run.told[reading_reports].first, file_size);
    EXPECT_GT(whole_run.told.back().first, nine_tenths_of_the_way);
    std::string const output = read_bytes(path("bridge_destroyed.Group"));

    for (std::uint64_t const stop_from : { std::uint64_t { 0 }, file_size + 1 }) {
        SCOPED_TRACE(stop_from);
        RecordedProgress stopped([&](std::uint64_t done, std::uint64_t) { return done >= stop_from; });
        EXPECT_EQ(destroy_group_file(path("bridge.group"), 100, ids_5_and_17, &stopped), DestroyOutcome::cancelled);
        EXPECT_EQ(read_bytes(path("bridge_destroyed.Group")), output);
        EXPECT_EQ(read_bytes(path("bridge.group")), chosen);
        EXPECT_EQ(folder_entries(folder.path()), (QStringList { "bridge.group", "bridge_destroyed.Group" }));
    }
}

#if !defined(_WIN32)
// On a volume that ignores case, a link at the output name to another spelling of the chosen
// file's name, which has a second hard link besides: the save would land on the chosen file.
TEST_F(DestroyGroupFile, ChosenFileIsNeverReplacedThroughAnotherSpellingOfItsName)
{
    QDir().mkdir(path("ignoring-case"));
    ScratchMount const mount(path("ignoring-case"), scratch_disk_bytes, ScratchMount::Names::ignore_case);
    if (!mount.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs that ignores case here (needs root and a kernel with CONFIG_UNICODE)";
    QString const chosen = path("ignoring-case/bridge.group");
    write_bytes(chosen, marked_block);
    ASSERT_TRUE(QFileInfo::exists(path("ignoring-case/BRIDGE.GROUP")));
    ASSERT_EQ(
        ::link(QFile::encodeName(chosen).constData(), QFile::encodeName(path("ignoring-case/spare.group")).constData()),
        0);
    ASSERT_TRUE(QFile::link("BRIDGE.GROUP", path("ignoring-case/bridge_destroyed.Group")));
    QStringList const before = folder_entries(path("ignoring-case"));

    EXPECT_EQ(destroy_group_file(chosen, 100, ids_5_and_17), DestroyOutcome::save_failed);
    EXPECT_EQ(read_bytes(chosen), marked_block);
    EXPECT_TRUE(QFileInfo(chosen).isFile() && !QFileInfo(chosen).isSymLink());
    EXPECT_EQ(folder_entries(path("ignoring-case")), before);
}
#endif

TEST_F(DestroyGroupFileInLinkScenes, ChosenFileIsNeverReplacedThroughALink)
{
    struct Case {
        char const* scene;
        QString chosen;
        DestroyOutcome outcome;
    };
    // Past MAX_PATH: six folders of fifty letters. Wine does not enforce the limit, so there this
    // shows that the long form reads the same identities, not that the short one would fail.
    QString const deep = QString("/" + QString(50, 'd')).repeated(6).mid(1) + "/bridge.group";
    Case const cases[] = {
        { "output-links-to-chosen", "bridge.group", DestroyOutcome::save_failed },
        { "chosen-links-to-output", "bridge.group", DestroyOutcome::save_failed },
        { "chain", "bridge.group", DestroyOutcome::save_failed },
        { "folder-link-on-output", "maps/bridge.group", DestroyOutcome::save_failed },
        { "folder-link-on-chosen", "alias/bridge.group", DestroyOutcome::save_failed },
        { "hard-link", "bridge.group", DestroyOutcome::save_failed },
        { "dot-dot-after-folder-link", "bridge.group", DestroyOutcome::created },
        { "dot-dot-to-another-file", "bridge.group", DestroyOutcome::created },
        { "undecodable-link-target", "bridge.group", DestroyOutcome::created },
        { "long-path", deep, DestroyOutcome::save_failed },
        { "long-path-new", deep, DestroyOutcome::created },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.scene);
        QString const chosen = scenes + "/" + c.scene + "/" + c.chosen;
        ASSERT_TRUE(c.chosen != deep || chosen.size() > 260);
        QString const output = QFileInfo(chosen).path() + "/bridge_destroyed.Group";
        ASSERT_TRUE(QFileInfo::exists(chosen)) << chosen.toStdString();
        std::string const chosen_bytes = read_bytes(chosen);
        std::string const output_bytes = read_bytes(output);
        QStringList const before = folder_entries(QFileInfo(chosen).path());
        [[maybe_unused]] bool const output_was_link = QFileInfo(output).isSymLink();

        EXPECT_EQ(destroy_group_file(chosen, 100, ids_5_and_17), c.outcome);
        EXPECT_EQ(read_bytes(chosen), chosen_bytes);
        EXPECT_EQ(
            read_bytes(output), c.outcome == DestroyOutcome::created ? as_saved(marked_block_destroyed) : output_bytes);
        QStringList expected_entries = before;
        if (c.outcome == DestroyOutcome::created && !before.contains("bridge_destroyed.Group"))
            expected_entries = QStringList { "bridge.group", "bridge_destroyed.Group" };
        EXPECT_EQ(folder_entries(QFileInfo(chosen).path()), expected_entries);
#if !defined(_WIN32)
        // A link stays a link: what it leads to is replaced.
        EXPECT_EQ(QFileInfo(output).isSymLink(), output_was_link);
#endif
    }
}
