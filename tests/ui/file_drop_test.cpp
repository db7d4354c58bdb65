// A file dropped on the window, as the window system delivers the drag and the drop: here on Qt's
// offscreen platform through Qt's own entry for them, which every platform plugin calls; on X11 as
// another program sends them in file_drop_x11_test.cpp.

#include "ui/action_frame.h"
#include "ui/main_application.h"

#include "scripted_dialogs.h"
#include "slow_run.h"
#include "support/stdout_capture.h"
#include "support/test_files.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QOperatingSystemVersion>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QUrl>
#include <QWindow>
#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace shatterwick::testing_support;

namespace {

// What a file manager offers for a file dragged out of it.
constexpr Qt::DropActions from_file_manager = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

std::unique_ptr<QMimeData> carrying(QList<QUrl> const& urls)
{
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    return data;
}

// The local files at `paths`, as a file manager offers them: as URLs, and as text for a program
// that takes only text.
std::unique_ptr<QMimeData> files(QStringList const& paths)
{
    QList<QUrl> urls;
    QStringList lines;
    for (QString const& path : paths) {
        urls << QUrl::fromLocalFile(path);
        lines << QDir::toNativeSeparators(path);
    }
    auto data = carrying(urls);
    data->setText(lines.join('\n'));
    return data;
}

// The boxes shown, without the moment they came up.
std::vector<std::string> shown(ScriptedDialogs const& dialogs)
{
    std::vector<std::string> boxes;
    for (ShownBox const& box : dialogs.boxes)
        boxes.push_back((box.title + ": " + box.text).toStdString());
    return boxes;
}

class FileDrop : public testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<MainApplication>();
        frame = window->action_frame;
        frame->use_dialogs(dialogs);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    QString path(QString const& name) const { return folder.filePath(name); }

    static QPoint middle_of(QWidget const* widget) { return widget->mapTo(widget->window(), widget->rect().center()); }

    // A drag that enters the window or moves in it, to `at` in the window, as the window system
    // sends it: whether the window would take a drop there, and how.
    QPlatformDragQtResponse drag_to(QPoint at, QMimeData const& data, Qt::DropActions offered)
    {
        return QWindowSystemInterface::handleDrag(
            window->windowHandle(), &data, at, offered, Qt::LeftButton, Qt::NoModifier);
    }

    // The drag leaves the window without a drop.
    void leave()
    {
        QWindowSystemInterface::handleDrag(
            window->windowHandle(), nullptr, QPoint(), Qt::IgnoreAction, Qt::NoButton, Qt::NoModifier);
    }

    // Drags `data` to `at` and drops it there, then lets the event loop run, as it runs after a
    // drop: whether the window took the drop, and how.
    QPlatformDropQtResponse drop_at(QPoint at, QMimeData const& data, Qt::DropActions offered = from_file_manager)
    {
        drag_to(at, data, offered);
        auto const response = QWindowSystemInterface::handleDrop(
            window->windowHandle(), &data, at, offered, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::processEvents();
        return response;
    }

    QTemporaryDir folder;
    StdoutCapture output;
    ScriptedDialogs dialogs { output };
    std::unique_ptr<MainApplication> window;
    ActionFrame* frame { nullptr };
};

} // namespace

// The same ending check, the same lines, the same label and the same box as a second window shows
// for the same file chosen through its file button; a refused file leaves the one before in force.
TEST_F(FileDrop, AFileIsTakenAsTheFileButtonTakesTheDialogsChoice)
{
    MainApplication chosen_window;
    ScriptedDialogs chosen_dialogs { output };
    ActionFrame* chosen_frame = chosen_window.action_frame;
    chosen_frame->use_dialogs(chosen_dialogs);

    QString const names[] = { "first.group", "bridge.group", "bridge.Group", "bridge.GROUP", "bridge.gRoup",
        "bridge.Group.txt", "bridge.grp", "Group", ".Group", "m\u00E9lange \u0436.group" };
    for (QString const& name : names) {
        SCOPED_TRACE(name.toStdString());
        write_bytes(path(name), "Group\n{\n}\n");
        std::string const before = output.text();
        std::size_t const boxes_before = dialogs.boxes.size();
        EXPECT_TRUE(drop_at(middle_of(frame->set_filename), *files({ path(name) })).isAccepted());
        std::string const printed_on_drop = output.text().substr(before.size());
        if (dialogs.boxes.size() > boxes_before) {
            EXPECT_EQ(dialogs.boxes.back().stdout_before, before); // The line comes after the box.
        }

        chosen_dialogs.file_answers << path(name);
        QTest::mouseClick(chosen_frame->set_filename, Qt::LeftButton);
        EXPECT_EQ(printed_on_drop, output.text().substr(before.size() + printed_on_drop.size()));
        EXPECT_EQ(frame->file_name, chosen_frame->file_name);
        EXPECT_EQ(frame->set_filename->text(), chosen_frame->set_filename->text());
        EXPECT_EQ(shown(dialogs), shown(chosen_dialogs));
    }
    EXPECT_EQ(frame->file_name, QDir::toNativeSeparators(path("m\u00E9lange \u0436.group")));
    EXPECT_EQ(dialogs.boxes.size(), 5u); // .GROUP, .gRoup, .Group.txt, .grp and a name without one.
}

// What the file dialog cannot choose is refused while it is dragged, and a drop of it anyway
// changes nothing and shows nothing. The file is only read: a drag is never taken as a move, after
// which its source would delete the file.
TEST_F(FileDrop, ADragIsWelcomeOnlyForOneLocalFileAndNeverAsAMove)
{
    write_bytes(path("bridge.group"), "Group\n{\n}\n");
    write_bytes(path("ramp.group"), "Group\n{\n}\n");
    write_bytes(path("notes.txt"), "notes\n");
    QDir(folder.path()).mkdir("maps.group");
    auto text = std::make_unique<QMimeData>();
    text->setText(path("bridge.group"));

    struct Case {
        char const* name;
        std::unique_ptr<QMimeData> data;
        Qt::DropActions offered;
        Qt::DropAction taken; // Qt::IgnoreAction: refused.
    };
    Case const cases[] = {
        { "one group file", files({ path("bridge.group") }), from_file_manager, Qt::CopyAction },
        { "one file of another ending, which the box answers", files({ path("notes.txt") }), from_file_manager,
            Qt::CopyAction },
        { "one group file offered as a link only", files({ path("bridge.group") }), Qt::LinkAction, Qt::LinkAction },
        { "one group file offered as a move only", files({ path("bridge.group") }), Qt::MoveAction, Qt::IgnoreAction },
        { "two group files", files({ path("bridge.group"), path("ramp.group") }), from_file_manager, Qt::IgnoreAction },
        { "a folder named as a group file", files({ path("maps.group") }), from_file_manager, Qt::IgnoreAction },
        { "a group file on a server", carrying({ QUrl("sftp://server/maps/bridge.group") }), from_file_manager,
            Qt::IgnoreAction },
        { "a path as text", std::move(text), from_file_manager, Qt::IgnoreAction },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        QPoint const at = middle_of(frame->set_filename);
        auto const dragged = drag_to(at, *c.data, c.offered);
        EXPECT_EQ(dragged.isAccepted(), c.taken != Qt::IgnoreAction);
        if (dragged.isAccepted()) {
            EXPECT_EQ(dragged.acceptedAction(), c.taken);
        }
        leave();

        std::string const before = output.text();
        std::size_t const boxes_before = dialogs.boxes.size();
        auto const dropped = drop_at(at, *c.data, c.offered);
        EXPECT_EQ(dropped.isAccepted(), c.taken != Qt::IgnoreAction);
        if (dropped.isAccepted()) {
            EXPECT_EQ(dropped.acceptedAction(), c.taken);
        } else {
            EXPECT_EQ(output.text(), before);
            EXPECT_EQ(dialogs.boxes.size(), boxes_before);
        }
    }
    EXPECT_EQ(frame->file_name, QDir::toNativeSeparators(path("bridge.group")));
    EXPECT_EQ(shown(dialogs), std::vector<std::string> { "Error: Not a .Group file!" });
}

// The drop of a file is taken wherever on the window it comes: on any control, on the empty room
// above the panel, and on the instructions, which do not take the file's path as text; text
// dragged onto the instructions is still theirs.
TEST_F(FileDrop, AFileIsTakenAnywhereOnTheWindowAndTheInstructionsKeepTheirText)
{
    struct Place {
        char const* name;
        QPoint at;
    };
    Place const places[] = {
        { "the file button", middle_of(frame->set_filename) },
        { "the instructions", middle_of(frame->readme) },
        { "the level menu", middle_of(frame->destruction_percentage_menu) },
        { "the Destroy! button", middle_of(frame->destruct_action) },
        { "the caption of the file button", middle_of(frame->file_name_header) },
        { "the room above the panel", QPoint(window->width() / 2, frame->mapTo(window.get(), QPoint()).y() / 2) },
    };
    QString const instructions = frame->readme->toPlainText();
    int count = 0;
    for (auto const& place : places) {
        SCOPED_TRACE(place.name);
        QString const name = QString("map %1.group").arg(++count);
        write_bytes(path(name), "Group\n{\n}\n");
        auto const dropped = drop_at(place.at, *files({ path(name) }));
        EXPECT_TRUE(dropped.isAccepted());
        EXPECT_EQ(frame->file_name, QDir::toNativeSeparators(path(name)));
    }
    EXPECT_EQ(frame->readme->toPlainText(), instructions);
    EXPECT_TRUE(dialogs.boxes.empty());

    QMimeData text;
    text.setText("dragged words ");
    EXPECT_TRUE(drop_at(middle_of(frame->readme), text).isAccepted());
    EXPECT_TRUE(frame->readme->toPlainText().contains("dragged words ")) << frame->readme->toPlainText().toStdString();
}

// While a run goes on, before the progress window stands and after, the window takes no drop: the
// drag is refused, a drop changes nothing and shows nothing, and the run ends as it would have. The
// window takes a drop again once the run is over.
TEST_F(FileDrop, NoDropIsTakenWhileARunGoesOn)
{
    write_bytes(path("bridge.group"), marked_blocks(4));
    write_bytes(path("ramp.group"), "Group\n{\n}\n");
    ASSERT_TRUE(drop_at(middle_of(frame->set_filename), *files({ path("bridge.group") })).isAccepted());
    ASSERT_EQ(frame->file_name, QDir::toNativeSeparators(path("bridge.group")));
    frame->destruction_percentage = 0;

    int looks_before = 0;
    int looks_with_progress_window = 0;
    int taken = 0;
    auto const ramp = files({ path("ramp.group") });
    frame->use_destroy_run([&](QString const& chosen, int level, shatterwick::DestroyProgress& progress) {
        SlowProgress slow(progress, 80, [&] {
            auto* progress_window = window->findChild<QProgressDialog*>();
            ++(progress_window && progress_window->isVisible() ? looks_with_progress_window : looks_before);
            QPoint const at = middle_of(frame->set_filename);
            taken += drag_to(at, *ramp, from_file_manager).isAccepted();
            taken += QWindowSystemInterface::handleDrop(
                window->windowHandle(), ramp.get(), at, from_file_manager, Qt::NoButton, Qt::NoModifier)
                         .isAccepted();
            // A drop answered in the moment the run began reaches the panel only now: the panel
            // starts nothing while a run goes on, as for a press that reaches a button directly.
            frame->take_chosen_file(path("ramp.group"));
        });
        return shatterwick::destroy_group_file(chosen, level, {}, &slow);
    });
    QTest::mouseClick(frame->destruct_action, Qt::LeftButton);
    QCoreApplication::processEvents(); // A drop taken during the run would be taken by now.

    EXPECT_GT(looks_before, 0);
    EXPECT_GT(looks_with_progress_window, 0);
    EXPECT_EQ(taken, 0);
    EXPECT_EQ(frame->file_name, QDir::toNativeSeparators(path("bridge.group")));
    EXPECT_EQ(shown(dialogs), std::vector<std::string> { "Info: New file has been created!" });

    EXPECT_TRUE(drop_at(middle_of(frame->set_filename), *ramp).isAccepted());
    EXPECT_EQ(frame->file_name, QDir::toNativeSeparators(path("ramp.group")));
}

// A file URL that names this machine as "localhost" is this machine's file; one that names another
// host is refused on Linux, where its local form "//host/path" would read another file, "/path".
// (On Windows, a host names a network share, as the file dialog names one.)
TEST_F(FileDrop, ALocalhostURLIsAFileOfThisMachineAndAnotherHostsIsNot)
{
    write_bytes(path("bridge.group"), "Group\n{\n}\n");
    QUrl on_localhost = QUrl::fromLocalFile(path("bridge.group"));
    on_localhost.setHost("localhost");
    ASSERT_TRUE(drop_at(middle_of(frame->set_filename), *carrying({ on_localhost })).isAccepted());
    EXPECT_EQ(frame->file_name, QDir::toNativeSeparators(path("bridge.group")));

    if (QOperatingSystemVersion::currentType() == QOperatingSystemVersion::Windows)
        return;
    // The folder's own top folder as the host, as "file://tmp/x.group" names "/x.group" on a host "tmp".
    QString const folder_path = QDir(folder.path()).absolutePath();
    QString const top = folder_path.section('/', 1, 1);
    QUrl on_another_host;
    on_another_host.setScheme("file");
    on_another_host.setHost(top);
    on_another_host.setPath(folder_path.mid(top.size() + 1) + "/bridge.group");
    std::string const before = output.text();
    EXPECT_FALSE(
        drag_to(middle_of(frame->set_filename), *carrying({ on_another_host }), from_file_manager).isAccepted());
    leave();
    EXPECT_FALSE(drop_at(middle_of(frame->set_filename), *carrying({ on_another_host })).isAccepted());
    EXPECT_EQ(output.text(), before);
    EXPECT_EQ(frame->file_name, QDir::toNativeSeparators(path("bridge.group")));
}

// A group file dropped is the choice of a press that comes right after it, before the event loop
// has run again, as a press and a drop can come in one batch of the window system's events.
TEST_F(FileDrop, AGroupFileDroppedIsTheChoiceOfAPressRightAfterIt)
{
    write_bytes(path("bridge.group"), marked_blocks(1));
    write_bytes(path("ramp.group"), marked_blocks(1));
    ASSERT_TRUE(drop_at(middle_of(frame->set_filename), *files({ path("bridge.group") })).isAccepted());
    QString run_on;
    frame->use_destroy_run([&](QString const& chosen, int level, shatterwick::DestroyProgress& progress) {
        run_on = chosen;
        return shatterwick::destroy_group_file(chosen, level, {}, &progress);
    });

    auto const ramp = files({ path("ramp.group") });
    QPoint const at = middle_of(frame->set_filename);
    drag_to(at, *ramp, from_file_manager);
    ASSERT_TRUE(QWindowSystemInterface::handleDrop(
        window->windowHandle(), ramp.get(), at, from_file_manager, Qt::NoButton, Qt::NoModifier)
            .isAccepted());
    frame->destruct_action->click(); // Before any queued call of the drop could run.
    QCoreApplication::processEvents();

    EXPECT_EQ(run_on, QDir::toNativeSeparators(path("ramp.group")));
    EXPECT_EQ(frame->file_name, QDir::toNativeSeparators(path("ramp.group")));
    EXPECT_EQ(shown(dialogs), std::vector<std::string> { "Info: New file has been created!" });
}
