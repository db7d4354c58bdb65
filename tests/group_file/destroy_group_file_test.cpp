#include "group_file/destroy_group_file.h"

#if defined(_WIN32)
#include "support/file_holder.h"
#endif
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
#include <dirent.h>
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

DamagePattern ids_5_and_17(int)
{
    return { { 5, 17 }, { "5 = 1;", "17 = 1;" } };
}

// A folder that CTest prepared on the Unix side before the test (see tests/CMakeLists.txt), or
// empty when the test runs on its own.
QString scene_folder(QString const& name)
{
    QString const scenes = qEnvironmentVariable("SHATTERWICK_SCENES");
    return scenes.isEmpty() ? QString() : scenes + "/" + name;
}

// Every name in the folder. On POSIX as the kernel lists them, each byte one character, so that a
// name that is not text in the locale is listed too (some versions of the toolkit leave it out,
// and with it a link that leads to it).
QStringList entries(QString const& folder)
{
#if defined(_WIN32)
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
#else
    QStringList names;
    if (DIR* const listing = ::opendir(QFile::encodeName(folder).constData())) {
        while (dirent const* entry = ::readdir(listing)) {
            QLatin1StringView const name(entry->d_name);
            if (name != QLatin1StringView(".") && name != QLatin1StringView(".."))
                names.append(name);
        }
        ::closedir(listing);
    }
    names.sort(Qt::CaseInsensitive);
    return names;
#endif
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
    EXPECT_EQ(entries(folder.path()), (QStringList { "bridge.group", "bridge_destroyed.Group" }));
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
    QStringList const before = entries(folder.path());
    for (auto const& c : chosen) {
        SCOPED_TRACE(c.toStdString());
        bool drawn = false;
        auto const outcome = destroy_group_file(c, 100, [&](int level) {
            drawn = true;
            return ids_5_and_17(level);
        });
        EXPECT_EQ(outcome, DestroyOutcome::read_failed);
        EXPECT_FALSE(drawn);
        EXPECT_EQ(entries(folder.path()), before);
        EXPECT_TRUE(entries(path("folder.group")).isEmpty());
    }
}

// What std::random_device or an allocation may throw ends the run without an output, and the
// earlier output stays. Any other exception is a fault in the program: a debug build lets it
// through, and a release build ends the run as the others do.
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
        EXPECT_EQ(entries(folder.path()), (QStringList { "bridge.group", "bridge_destroyed.Group" }));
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
                scene.mount = std::make_unique<ScratchMount>(scene.folder, 1 << 20);
                if (!scene.mount->mounted())
                    return "cannot mount a tmpfs here (needs root)";
                scene.write_chosen();
                write_bytes(scene.output(), earlier);
                return scene.mount->make_read_only() ? "" : "cannot remount the tmpfs read-only";
            } },
        { "FullDisk",
            [](Scene& scene) -> std::string {
                scene.mount = std::make_unique<ScratchMount>(scene.folder, 64 * 1024);
                if (!scene.mount->mounted())
                    return "cannot mount a tmpfs here (needs root)";
                // Larger than the disk once damaged: every block gets a section.
                std::string chosen;
                while (chosen.size() < 40 * 1024)
                    chosen += marked_block;
                write_bytes(scene.folder + "/bridge.group", chosen);
                write_bytes(scene.output(), earlier);
                return "";
            } },
#endif
    };
}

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
    QStringList const before = entries(scene.folder);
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
    EXPECT_EQ(entries(scene.folder), before);
}

INSTANTIATE_TEST_SUITE_P(SaveFailures, DestroyGroupFileSaveFailure, testing::ValuesIn(save_failures()),
    [](testing::TestParamInfo<SaveFailure> const& test) { return std::string(test.param.name); });

#if !defined(_WIN32)
// As a user whom the output's folder takes no new file from, while the earlier output there may be
// written: the save writes over it in place, through a link too; with no earlier output, or one
// that may not be written, nothing is saved; the chosen file is never written, even where that
// user may write it. A save that fails part-way leaves the earlier output empty, never cut short.
TEST_F(DestroyGroupFile, AnEarlierOutputIsWrittenInPlaceWhereItsFolderTakesNoNewFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to run the save as the user nobody";
    std::string many_blocks;
    while (many_blocks.size() < 40 * 1024)
        many_blocks += marked_block;
    struct Case {
        char const* name;
        // Prepares the scene in a folder of root's, 0755, that holds bridge.group; gives the
        // name of the file whose bytes the case checks, or an empty name to skip the case.
        std::function<QString(QString const& scene)> make;
        DestroyOutcome outcome;
        std::string expected; // In the file the case checks, after the run.
    };
    std::string const destroyed = as_saved(marked_block_destroyed);
    Case const cases[] = {
        { "an earlier output that may be written",
            [](QString const& scene) {
                write_bytes(scene + "/bridge_destroyed.Group", earlier);
                give_to_nobody(scene + "/bridge_destroyed.Group");
                return scene + "/bridge_destroyed.Group";
            },
            DestroyOutcome::created, destroyed },
        { "the output name a link to such a file in another such folder",
            [](QString const& scene) {
                QDir(scene).mkdir("locked");
                write_bytes(scene + "/locked/kept.Group", earlier);
                give_to_nobody(scene + "/locked/kept.Group");
                QFile::link("locked/kept.Group", scene + "/bridge_destroyed.Group");
                return scene + "/locked/kept.Group";
            },
            DestroyOutcome::created, destroyed },
        { "an earlier output that is a second name of a file of the user's elsewhere",
            [](QString const& scene) {
                QDir(scene).mkdir("users");
                give_to_nobody(scene + "/users");
                write_bytes(scene + "/users/important.txt", earlier);
                give_to_nobody(scene + "/users/important.txt");
                EXPECT_EQ(::link(QFile::encodeName(scene + "/users/important.txt").constData(),
                              QFile::encodeName(scene + "/bridge_destroyed.Group").constData()),
                    0);
                return scene + "/users/important.txt";
            },
            DestroyOutcome::save_failed, earlier },
        { "no earlier output", [](QString const& scene) { return scene + "/bridge.group"; },
            DestroyOutcome::save_failed, marked_block },
        { "an earlier output that may not be written",
            [](QString const& scene) {
                write_bytes(scene + "/bridge_destroyed.Group", earlier);
                return scene + "/bridge_destroyed.Group";
            },
            DestroyOutcome::save_failed, earlier },
        { "the output name a link to the chosen file, which may be written",
            [](QString const& scene) {
                give_to_nobody(scene + "/bridge.group");
                QFile::link("bridge.group", scene + "/bridge_destroyed.Group");
                return scene + "/bridge.group";
            },
            DestroyOutcome::save_failed, marked_block },
        { "a disk that fills part-way",
            [&](QString const& scene) {
                write_bytes(scene + "/bridge.group", many_blocks);
                write_bytes(scene + "/bridge_destroyed.Group", earlier);
                give_to_nobody(scene + "/bridge_destroyed.Group");
                return scene + "/bridge_destroyed.Group";
            },
            DestroyOutcome::save_failed, "" },
    };
    // The user nobody passes through the test's folder to the scenes.
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    int number = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        QString const scene = path(QString("in-place-%1").arg(++number));
        QDir().mkdir(scene);
        std::unique_ptr<ScratchMount> mount;
        if (c.outcome == DestroyOutcome::save_failed && c.expected.empty()) {
            mount = std::make_unique<ScratchMount>(scene, 64 * 1024);
            if (!mount->mounted()) {
                ADD_FAILURE() << "cannot mount a tmpfs here, though root";
                continue;
            }
        }
        ASSERT_EQ(::chmod(QFile::encodeName(scene).constData(), 0755), 0);
        write_bytes(scene + "/bridge.group", marked_block);
        QString const checked = c.make(scene);
        std::string const chosen = read_bytes(scene + "/bridge.group");
        QStringList const before = entries(scene);

        int const outcome = run_as_nobody(
            [&] { return static_cast<int>(destroy_group_file(scene + "/bridge.group", 100, ids_5_and_17)); });
        EXPECT_EQ(outcome, static_cast<int>(c.outcome));
        EXPECT_EQ(read_bytes(checked), c.expected);
        if (checked != scene + "/bridge.group") {
            EXPECT_EQ(read_bytes(scene + "/bridge.group"), chosen);
        }
        EXPECT_EQ(entries(scene), before);
        if (QFileInfo(scene + "/locked").isDir()) {
            EXPECT_EQ(entries(scene + "/locked"), QStringList { "kept.Group" });
        }
        if (QFileInfo(scene + "/users").isDir()) {
            EXPECT_EQ(entries(scene + "/users"), QStringList { "important.txt" });
        }
    }
}
#endif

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
        if (c.device && ::mknod(special.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
            std::cout << "cannot make a device node here (needs root): " << c.name << " not tried\n";
            continue;
        }
        if (!c.device) {
            ASSERT_EQ(::mkfifo(special.constData(), 0666), 0);
        }
        if (c.link) {
            ASSERT_TRUE(QFile::link(c.special, scene + "/" + c.link));
        }
        QStringList const before = entries(scene);

        auto run = std::async(
            std::launch::async, [&] { return destroy_group_file(scene + "/bridge.group", 100, ids_5_and_17); });
        if (run.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "the run waits on the FIFO";
            ::close(::open(special.constData(), O_RDWR | O_NONBLOCK));
        }
        EXPECT_EQ(run.get(), c.outcome);
        EXPECT_EQ(entries(scene), before);
        struct stat status {};
        ASSERT_EQ(::stat(special.constData(), &status), 0);
        EXPECT_TRUE(c.device ? S_ISCHR(status.st_mode) : S_ISFIFO(status.st_mode));
    }
}
#endif

#if defined(_WIN32)
// Wine shows a Unix FIFO to Windows programs as a file whose open may wait for the other end: the
// scenes are made on the Unix side (tests/support/make_link_scenes.sh). A run that waited is let
// go by opening the other end.
TEST_F(DestroyGroupFile, AFifoIsNeitherReadNorWrittenAndNothingWaitsOnIt)
{
    QString const scenes = scene_folder("links");
    if (scenes.isEmpty())
        GTEST_SKIP() << "SHATTERWICK_SCENES is not set: CTest makes the scenes and sets it";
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
        QStringList const before = entries(scene);
        auto run = std::async(
            std::launch::async, [&] { return destroy_group_file(scene + "/bridge.group", 100, ids_5_and_17); });
        if (run.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "the run waits on the FIFO";
            QFile other_end(scene + "/" + c.fifo);
            static_cast<void>(other_end.open(QIODevice::ReadWrite));
        }
        EXPECT_EQ(run.get(), c.outcome);
        EXPECT_EQ(entries(scene), before);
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
    QStringList const before = entries(folder.path());

    DestroyOutcome const outcome = destroy_group_file(path("bridge.group"), 100, ids_5_and_17);
    EXPECT_EQ(outcome, leads_to_chosen ? DestroyOutcome::save_failed : DestroyOutcome::created);
    EXPECT_EQ(read_bytes(path("bridge.group")), marked_block);
    EXPECT_EQ(
        read_bytes(path("bridge_destroyed.Group")), leads_to_chosen ? marked_block : as_saved(marked_block_destroyed));
    EXPECT_EQ(entries(folder.path()), before);
    EXPECT_EQ(entries(path("real")), (QStringList { "bridge.group", "sub" }));
    DWORD const attributes = GetFileAttributesW(native("bridge_destroyed.Group").c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0);
}
#endif

// The scenes are made on the Unix side (tests/support/make_locked_folder_scene.sh), so that the same
// folders are tried on Linux and under Wine: folders that take no new file even from root, where the
// save writes over the earlier output in place, unless that file has a second name elsewhere,
// whose file the text would go into too.
TEST_F(DestroyGroupFile, AnEarlierOutputIsWrittenInPlaceOnlyWhereItHasNoOtherName)
{
    QString const scenes = scene_folder("locked");
    if (scenes.isEmpty())
        GTEST_SKIP() << "SHATTERWICK_SCENES is not set: CTest makes the scenes and sets it";
    if (!QFileInfo::exists(scenes + "/single/bridge.group"))
        GTEST_SKIP() << "CTest could not lock a folder here (needs root and the immutable attribute)";
    struct Case {
        char const* scene;
        DestroyOutcome outcome;
        std::string output;
    };
    Case const cases[] = {
        { "single", DestroyOutcome::created, as_saved(marked_block_destroyed) },
        { "linked", DestroyOutcome::save_failed, earlier },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.scene);
        QString const scene = scenes + "/" + c.scene;
        QStringList const before = entries(scene);
        EXPECT_EQ(destroy_group_file(scene + "/bridge.group", 100, ids_5_and_17), c.outcome);
        EXPECT_EQ(read_bytes(scene + "/bridge_destroyed.Group"), c.output);
        EXPECT_EQ(read_bytes(scene + "/bridge.group"), marked_block);
        EXPECT_EQ(entries(scene), before);
    }
    EXPECT_EQ(read_bytes(scenes + "/elsewhere/important.txt"), earlier);
    EXPECT_EQ(entries(scenes + "/elsewhere"), QStringList { "important.txt" });
}

// An output name of 250 characters is as good as any, though no temporary name beside it could
// be longer.
TEST_F(DestroyGroupFile, AnOutputNameNearTheLongestAllowedIsSaved)
{
    QString const chosen = QString(234, 'n') + ".group";
    QString const output = QString(234, 'n') + "_destroyed.Group";
    ASSERT_EQ(output.size(), 250);
    write_bytes(path(chosen), marked_block);
    EXPECT_EQ(destroy_group_file(path(chosen), 100, ids_5_and_17), DestroyOutcome::created);
    EXPECT_EQ(read_bytes(path(output)), as_saved(marked_block_destroyed));
    EXPECT_EQ(entries(folder.path()), (QStringList { chosen, output }));
}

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
    std::string chosen;
    while (chosen.size() < (std::size_t { 3 } << 20))
        chosen += marked_block;
    write_bytes(path("bridge.group"), chosen);
    auto const file_size = static_cast<std::uint64_t>(chosen.size());

    RecordedProgress whole_run;
    ASSERT_EQ(destroy_group_file(path("bridge.group"), 100, ids_5_and_17, &whole_run), DestroyOutcome::created);
    ASSERT_GE(whole_run.told.size(), 6u);
    for (std::size_t i = 0; i < whole_run.told.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(whole_run.told[i].second, 2 * file_size);
        EXPECT_LE(whole_run.told[i].first, 2 * file_size);
        if (i > 0) {
            EXPECT_GE(whole_run.told[i].first, whole_run.told[i - 1].first);
        }
    }
    // The reading ends where the file does, four slices on.
    EXPECT_EQ(whole_run.told[3].first, file_size);
    EXPECT_GT(whole_run.told.back().first, 2 * file_size * 9 / 10);
    std::string const output = read_bytes(path("bridge_destroyed.Group"));

    for (std::uint64_t const stop_from : { std::uint64_t { 0 }, file_size + 1 }) {
        SCOPED_TRACE(stop_from);
        RecordedProgress stopped([&](std::uint64_t done, std::uint64_t) { return done >= stop_from; });
        EXPECT_EQ(destroy_group_file(path("bridge.group"), 100, ids_5_and_17, &stopped), DestroyOutcome::cancelled);
        EXPECT_EQ(read_bytes(path("bridge_destroyed.Group")), output);
        EXPECT_EQ(read_bytes(path("bridge.group")), chosen);
        EXPECT_EQ(entries(folder.path()), (QStringList { "bridge.group", "bridge_destroyed.Group" }));
    }
}

#if defined(_WIN32)
// Virus scanners, the search indexer and sync clients open a file they have just seen for a moment
// without letting anyone replace it: the save waits that out and puts the output in place.
TEST_F(DestroyGroupFile, AnEarlierOutputHeldForAMomentIsReplacedAfterAll)
{
    write_bytes(path("bridge.group"), marked_block);
    write_bytes(path("bridge_destroyed.Group"), "earlier output\n");
    FileHolder const holder(path("bridge_destroyed.Group"), 1000);
    ASSERT_TRUE(holder.holding());

    EXPECT_EQ(destroy_group_file(path("bridge.group"), 100, ids_5_and_17), DestroyOutcome::created);
    EXPECT_EQ(read_bytes(path("bridge_destroyed.Group")), as_saved(marked_block_destroyed));
    EXPECT_EQ(entries(folder.path()), (QStringList { "bridge.group", "bridge_destroyed.Group" }));
}
#endif

#if !defined(_WIN32)
// On a volume that ignores case, a link at the output name to another spelling of the chosen
// file's name, which has a second hard link besides: the save would land on the chosen file.
TEST_F(DestroyGroupFile, ChosenFileIsNeverReplacedThroughAnotherSpellingOfItsName)
{
    QDir().mkdir(path("ignoring-case"));
    ScratchMount const mount(path("ignoring-case"), 1 << 20, ScratchMount::Names::ignore_case);
    if (!mount.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs that ignores case here (needs root and a kernel with CONFIG_UNICODE)";
    QString const chosen = path("ignoring-case/bridge.group");
    write_bytes(chosen, marked_block);
    ASSERT_TRUE(QFileInfo::exists(path("ignoring-case/BRIDGE.GROUP")));
    ASSERT_EQ(
        ::link(QFile::encodeName(chosen).constData(), QFile::encodeName(path("ignoring-case/spare.group")).constData()),
        0);
    ASSERT_TRUE(QFile::link("BRIDGE.GROUP", path("ignoring-case/bridge_destroyed.Group")));
    QStringList const before = entries(path("ignoring-case"));

    EXPECT_EQ(destroy_group_file(chosen, 100, ids_5_and_17), DestroyOutcome::save_failed);
    EXPECT_EQ(read_bytes(chosen), marked_block);
    EXPECT_TRUE(QFileInfo(chosen).isFile() && !QFileInfo(chosen).isSymLink());
    EXPECT_EQ(entries(path("ignoring-case")), before);
}
#endif

// The scenes are made on the Unix side before the test starts (tests/support/make_link_scenes.sh),
// so that the same links are tried on Linux and under Wine, which cannot make them itself.
TEST_F(DestroyGroupFile, ChosenFileIsNeverReplacedThroughALink)
{
    QString const scenes = scene_folder("links");
    if (scenes.isEmpty())
        GTEST_SKIP() << "SHATTERWICK_SCENES is not set: CTest makes the scenes and sets it";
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
        QStringList const before = entries(QFileInfo(chosen).path());
        [[maybe_unused]] bool const output_was_link = QFileInfo(output).isSymLink();

        EXPECT_EQ(destroy_group_file(chosen, 100, ids_5_and_17), c.outcome);
        EXPECT_EQ(read_bytes(chosen), chosen_bytes);
        EXPECT_EQ(
            read_bytes(output), c.outcome == DestroyOutcome::created ? as_saved(marked_block_destroyed) : output_bytes);
        QStringList expected_entries = before;
        if (c.outcome == DestroyOutcome::created && !before.contains("bridge_destroyed.Group"))
            expected_entries = QStringList { "bridge.group", "bridge_destroyed.Group" };
        EXPECT_EQ(entries(QFileInfo(chosen).path()), expected_entries);
#if !defined(_WIN32)
        // A link stays a link: what it leads to is replaced.
        EXPECT_EQ(QFileInfo(output).isSymLink(), output_was_link);
#endif
    }
}
