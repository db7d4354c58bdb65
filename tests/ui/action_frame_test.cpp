#include "ui/action_frame.h"

#include "group_file/destroy_group_file.h"
#include "ui/main_application.h"

#include "scripted_dialogs.h"
#include "slow_run.h"
#if defined(_WIN32)
#include "support/file_holder.h"
#endif
#include "support/stdout_capture.h"
#include "support/test_files.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

using namespace shatterwick::testing_support;

// The suite is named after the class it tests: in this namespace `ActionFrame` is the fixture, and
// the panel itself `::ActionFrame`.
namespace action_frame_tests {

namespace {

constexpr char const* worked_example = "Block\n"
                                       "{\n"
                                       "  DamageThreshold = 1;\n"
                                       "  DeleteAfterDeath = 1;\n"
                                       "}\n"
                                       "Block\n"
                                       "{\n"
                                       "  DamageThreshold = 1;\n"
                                       "  DeleteAfterDeath = 1;\n"
                                       "  Damaged\n"
                                       "  {\n"
                                       "    5 = 1;\n"
                                       "  }\n"
                                       "}\n";

// The worked example with `section` on the line after the first block's deletion marker, where a
// Destroy puts the first block's Damaged table.
std::string with_first_section(std::string const& section)
{
    std::string text = worked_example;
    std::string const marker_line = "  DeleteAfterDeath = 1;\n";
    return text.insert(text.find(marker_line) + marker_line.size(), section);
}

class ActionFrame : public testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<MainApplication>();
        frame = window->action_frame;
        frame->use_dialogs(dialogs);
    }

    QString path(QString const& name) const { return folder.filePath(name); }

    // Chooses `returned` through the file button, as the dialog would return it.
    void choose(QString const& returned)
    {
        dialogs.file_answers << returned;
        QTest::mouseClick(frame->set_filename, Qt::LeftButton);
    }

    void destroy() { QTest::mouseClick(frame->destruct_action, Qt::LeftButton); }

    void pick_level(int level)
    {
        QComboBox* menu = frame->destruction_percentage_menu;
        menu->setFocus();
        QTest::keyClick(menu, Qt::Key_Home);
        while (frame->destruction_percentage.value() != level && menu->currentIndex() < menu->count() - 1)
            QTest::keyClick(menu, Qt::Key_Down);
        ASSERT_EQ(frame->destruction_percentage.value(), level);
    }

    std::string last_box() const
    {
        if (dialogs.boxes.empty())
            return "<none>";
        auto const& box = dialogs.boxes.back();
        return (box.title + ": " + box.text).toStdString();
    }

    QTemporaryDir folder;
    StdoutCapture output;
    ScriptedDialogs dialogs { output };
    std::unique_ptr<MainApplication> window;
    ::ActionFrame* frame { nullptr };
};

} // namespace

TEST_F(ActionFrame, AcceptsOnlyGroupEndingsAndKeepsTheEarlierChoiceOtherwise)
{
    choose("/maps/first.group");
    ASSERT_EQ(frame->file_name, QDir::toNativeSeparators("/maps/first.group"));

    struct Case {
        QString returned;
        bool accepted;
    };
    Case const cases[] = {
        { "/maps/bridge.group", true }, { "/maps/bridge.Group", true }, { "/maps/bridge.GROUP", false },
        { "/maps/bridge.gRoup", false }, { "/maps/bridge.Group.txt", false }, { "/maps/bridge.grp", false },
        { "Group", false }, { "", false }, // Cancelled.
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.returned.toStdString());
        auto const before = frame->file_name;
        std::string const printed_before = output.text();
        std::size_t const boxes_before = dialogs.boxes.size();
        choose(c.returned);
        std::string const printed = output.text().substr(printed_before.size());
        if (c.accepted) {
            QString const shown = QDir::toNativeSeparators(c.returned);
            EXPECT_EQ(printed, (c.returned.right(6) + "\n" + shown + "\n").toStdString());
            EXPECT_EQ(frame->file_name, shown);
            EXPECT_EQ(frame->set_filename->text(), "Group File:  " + shown);
            EXPECT_EQ(dialogs.boxes.size(), boxes_before);
        } else {
            EXPECT_EQ(printed, "invalid file name\n");
            ASSERT_EQ(dialogs.boxes.size(), boxes_before + 1);
            EXPECT_EQ(last_box(), "Error: Not a .Group file!");
            // The line comes only after the box was closed.
            EXPECT_EQ(dialogs.boxes.back().stdout_before, printed_before);
            EXPECT_EQ(frame->file_name, before);
            EXPECT_EQ(frame->set_filename->text(), "Group File:  " + before.value_or("<none>"));
        }
    }
}

TEST_F(ActionFrame, DestroyBeforeAnyChoiceCannotRead)
{
    QString const previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
#if defined(_WIN32)
    QStringList const files; // Windows allows no file named "...".
#else
    write_bytes(path("..."), worked_example); // Even a file named like the placeholder is not read.
    QStringList const files { "..." };
#endif
    destroy();
    QDir::setCurrent(previous);
    EXPECT_EQ(last_box(), "Error: Could not read Group file!");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), files);
}

TEST_F(ActionFrame, DestroyAddsSectionsOnlyWhereMissing)
{
    struct Case {
        int level;
        std::string first_section;
    };
    std::string all_entries;
    for (int id = 0; id < 128; ++id)
        all_entries += "    " + std::to_string(id) + " = 1;\n";
    Case const cases[] = {
        { 0, "  Damaged\n  {\n  }\n" },
        { 100, "  Damaged\n  {\n" + all_entries + "  }\n" },
    };
    QString const chosen = path("bridge.group");
    write_bytes(chosen, worked_example);
    choose(chosen);
    std::string const printed = output.text();

    for (auto const& c : cases) {
        SCOPED_TRACE(c.level);
        pick_level(c.level);
        destroy();
        EXPECT_EQ(last_box(), "Info: New file has been created!");
        EXPECT_EQ(read_bytes(path("bridge_destroyed.Group")), as_saved(with_first_section(c.first_section)));
        EXPECT_EQ(read_bytes(chosen), worked_example);
    }
    EXPECT_EQ(output.text(), printed); // Destroy prints nothing.
    EXPECT_EQ(frame->file_name, QDir::toNativeSeparators(chosen));
}

TEST_F(ActionFrame, OutputIsNamedAfterTheChosenFile)
{
    struct Case {
        QString chosen;
        QString output;
    };
    Case const cases[] = {
        { "bridge.group", "bridge_destroyed.Group" },
        { "ramp.Group", "ramp_destroyed.Group" },
        { "bridge_destroyed.Group", "bridge_destroyed_destroyed.Group" },
        { ".Group", "_destroyed.Group" },
        { "m\u00E9lange \u0436.group", "m\u00E9lange \u0436_destroyed.Group" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        write_bytes(path(c.chosen), "Group\n{\n}\n");
        choose(path(c.chosen));
        destroy();
        EXPECT_EQ(last_box(), "Info: New file has been created!");
        EXPECT_EQ(read_bytes(path(c.output)), as_saved("Group\n{\n}\n"));
    }
}

TEST_F(ActionFrame, EmptyFileGivesEmptyOutput)
{
    write_bytes(path("empty.group"), "");
    choose(path("empty.group"));
    destroy();
    EXPECT_EQ(last_box(), "Info: New file has been created!");
    EXPECT_EQ(read_bytes(path("empty_destroyed.Group")), "");
}

TEST_F(ActionFrame, DestroyAgainReplacesTheEarlierOutput)
{
    write_bytes(path("bridge.group"), worked_example);
    choose(path("bridge.group"));
    pick_level(100);
    destroy();
    std::string const first = read_bytes(path("bridge_destroyed.Group"));
    pick_level(0);
    destroy();
    EXPECT_EQ(last_box(), "Info: New file has been created!");
    EXPECT_EQ(read_bytes(path("bridge_destroyed.Group")), as_saved(with_first_section("  Damaged\n  {\n  }\n")));
    EXPECT_NE(read_bytes(path("bridge_destroyed.Group")), first);
}

TEST_F(ActionFrame, FileButtonIsAnnouncedByWhatItShows)
{
    auto announced
        = [this] { return QAccessible::queryAccessibleInterface(frame->set_filename)->text(QAccessible::Name); };
    EXPECT_EQ(announced(), "...");
    QString const shown = "Group File:  " + QDir::toNativeSeparators(path("bridge.group"));
    choose(path("bridge.group"));
    EXPECT_EQ(announced(), shown);
    choose(path("bridge.txt")); // Refused.
    EXPECT_EQ(announced(), shown);
    choose(""); // Cancelled.
    EXPECT_EQ(announced(), shown);
    EXPECT_EQ(announced(), frame->set_filename->text());

    // The caption still names the button for assistive technology.
    auto const labels = QAccessible::queryAccessibleInterface(frame->set_filename)->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front().first->text(QAccessible::Name), "File name of the group:");
}

TEST_F(ActionFrame, FolderWhereTheOutputShouldBeFailsTheSave)
{
    write_bytes(path("bridge.group"), worked_example);
    QDir(folder.path()).mkdir("bridge_destroyed.Group");
    choose(path("bridge.group"));
    destroy();
    EXPECT_EQ(last_box(), "Error: Could not save file!");
    EXPECT_TRUE(QFileInfo(path("bridge_destroyed.Group")).isDir());
    EXPECT_EQ(read_bytes(path("bridge.group")), worked_example);
}

namespace {

// What the window showed while a run went on.
struct Seen {
    int runs { 0 };
    bool progress_window { false };
    bool modal { false };
    int highest_value { 0 };
    int ticks { 0 }; // Of a timer on the window's thread: events were processed.
};

} // namespace

// A run that lasts gets a modal progress window whose bar moves on through the reading and the
// saving; the window answers all along, and "Destroy!" pressed meanwhile starts no second run.
TEST_F(ActionFrame, ALongDestroyShowsItsProgressAndTheWindowKeepsAnswering)
{
    write_bytes(path("bridge.group"), marked_blocks(4));
    choose(path("bridge.group"));
    pick_level(0);
    window->show();
    Seen seen;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++seen.ticks; });
    ticker.start(10);
    frame->use_destroy_run([&](QString const& chosen, int level, shatterwick::DestroyProgress& progress) {
        ++seen.runs;
        SlowProgress slow(progress, 80, [&] {
            auto* progress_window = window->findChild<QProgressDialog*>();
            if (!progress_window || !progress_window->isVisible())
                return;
            seen.progress_window = true;
            seen.modal = progress_window->windowModality() == Qt::WindowModal;
            seen.highest_value = std::max(seen.highest_value, progress_window->value());
            // A press through the window system, as the user's would come, and one on the button
            // itself, as assistive technology acts.
            QPoint const on_button
                = frame->destruct_action->mapTo(window.get(), frame->destruct_action->rect().center());
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, on_button);
            QTest::mouseClick(frame->destruct_action, Qt::LeftButton);
        });
        return shatterwick::destroy_group_file(chosen, level, {}, &slow);
    });
    destroy();

    EXPECT_EQ(seen.runs, 1);
    EXPECT_TRUE(seen.progress_window);
    EXPECT_TRUE(seen.modal);
    EXPECT_GT(seen.highest_value, 500); // Past the reading, into the saving.
    EXPECT_GE(seen.ticks, 8);
    EXPECT_EQ(window->findChild<QProgressDialog*>(), nullptr);
    EXPECT_EQ(last_box(), "Info: New file has been created!");
    EXPECT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_NE(read_bytes(path("bridge_destroyed.Group")).find(as_saved("  Damaged\n  {\n  }\n")), std::string::npos);
}

// While a run goes on, the window system's presses and keys reach no control of the panel, before
// the progress window stands and after: the level menu neither opens nor moves. They come as the
// platform's own come, into Qt's entry for them, to be delivered when the run lets events through.
TEST_F(ActionFrame, TheUsersPressesAndKeysReachNoControlWhileARunGoesOn)
{
    write_bytes(path("bridge.group"), marked_blocks(4));
    choose(path("bridge.group"));
    pick_level(0);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QComboBox* menu = frame->destruction_percentage_menu;
    QWindow* native = window->windowHandle();
    int looks_before = 0;
    int looks_with_progress_window = 0;
    bool menu_opened = false;
    frame->use_destroy_run([&](QString const& chosen, int level, shatterwick::DestroyProgress& progress) {
        SlowProgress slow(progress, 80, [&] {
            auto* progress_window = window->findChild<QProgressDialog*>();
            ++(progress_window && progress_window->isVisible() ? looks_with_progress_window : looks_before);
            menu_opened |= menu->view()->isVisible();
            QPointF const on_menu = menu->mapTo(window.get(), menu->rect().center());
            QPointF const on_screen = native->mapToGlobal(on_menu);
            QWindowSystemInterface::handleMouseEvent(
                native, on_menu, on_screen, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
            QWindowSystemInterface::handleMouseEvent(
                native, on_menu, on_screen, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
            menu->setFocus();
            QWindowSystemInterface::handleKeyEvent(native, QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
            QWindowSystemInterface::handleKeyEvent(native, QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
        });
        return shatterwick::destroy_group_file(chosen, level, {}, &slow);
    });
    destroy();

    EXPECT_GT(looks_before, 0);
    EXPECT_GT(looks_with_progress_window, 0);
    EXPECT_FALSE(menu_opened || menu->view()->isVisible());
    EXPECT_EQ(frame->destruction_percentage.value(), 0);
    EXPECT_EQ(menu->currentText(), "0");
    EXPECT_EQ(last_box(), "Info: New file has been created!");
}

// Every way the user stops a run from the progress window ends it as if it had never started: the
// earlier output as it was, no temporary file, no box, and the wait cursor gone. A close of the
// main window stops it too: window_system_close_test.cpp.
TEST_F(ActionFrame, EveryWayOfStoppingLeavesTheFolderAsItWasAndShowsNoBox)
{
    struct Case {
        char const* name;
        std::function<void(QProgressDialog*)> stop;
    };
    Case const cases[] = {
        { "Cancel",
            [](QProgressDialog* progress_window) {
                auto* cancel = progress_window->findChild<QPushButton*>();
                ASSERT_NE(cancel, nullptr);
                EXPECT_EQ(cancel->text(), "Cancel");
                QTest::mouseClick(cancel, Qt::LeftButton);
            } },
        { "Escape in the progress window",
            [](QProgressDialog* progress_window) { QTest::keyClick(progress_window, Qt::Key_Escape); } },
        { "the progress window closed", [](QProgressDialog* progress_window) { progress_window->close(); } },
    };
    write_bytes(path("bridge.group"), marked_blocks(4));
    choose(path("bridge.group"));
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        write_bytes(path("bridge_destroyed.Group"), "earlier output\n");
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        bool stopped = false;
        frame->use_destroy_run([&](QString const& chosen, int level, shatterwick::DestroyProgress& progress) {
            SlowProgress slow(progress, 80, [&] {
                auto* progress_window = window->findChild<QProgressDialog*>();
                if (stopped || !progress_window || !progress_window->isVisible())
                    return;
                c.stop(progress_window);
                stopped = true;
            });
            return shatterwick::destroy_group_file(chosen, level, {}, &slow);
        });
        destroy();

        EXPECT_TRUE(stopped);
        EXPECT_TRUE(dialogs.boxes.empty()) << last_box();
        EXPECT_EQ(read_bytes(path("bridge_destroyed.Group")), "earlier output\n");
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
            (QStringList { "bridge.group", "bridge_destroyed.Group" }));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(window->isVisible());
    }
}

// However a run ends, short, failed or thrown out of, the wait cursor goes and the panel takes the
// next press: a run that ended by an exception does not leave it ignoring every press.
TEST_F(ActionFrame, TheNextPressWorksHoweverTheRunEnded)
{
    write_bytes(path("bridge.group"), worked_example);
    choose(path("bridge.group"));
    QDir(folder.path()).mkdir("bridge_destroyed.Group");
    destroy();
    EXPECT_EQ(last_box(), "Error: Could not save file!");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    QDir(folder.path()).rmdir("bridge_destroyed.Group");

    frame->use_destroy_run([](QString const&, int, shatterwick::DestroyProgress&) -> shatterwick::DestroyOutcome {
        throw std::runtime_error("a fault in the run");
    });
    EXPECT_THROW(frame->destruct_group(), std::runtime_error);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    frame->use_destroy_run([](QString const& chosen, int level, shatterwick::DestroyProgress& progress) {
        return shatterwick::destroy_group_file(chosen, level, {}, &progress);
    });
    destroy();
    EXPECT_EQ(last_box(), "Info: New file has been created!");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A run that ends within half a second shows no progress window.
TEST_F(ActionFrame, AShortDestroyShowsNoProgressWindow)
{
    write_bytes(path("bridge.group"), marked_blocks(3));
    choose(path("bridge.group"));
    pick_level(0);
    bool progress_window = false;
    frame->use_destroy_run([&](QString const& chosen, int level, shatterwick::DestroyProgress& progress) {
        SlowProgress watched(progress, 0, [&] { progress_window |= window->findChild<QProgressDialog*>() != nullptr; });
        return shatterwick::destroy_group_file(chosen, level, {}, &watched);
    });
    destroy();

    EXPECT_FALSE(progress_window);
    EXPECT_EQ(last_box(), "Info: New file has been created!");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

#if defined(_WIN32)

// A virus scanner, the search indexer or a sync client holds the earlier output from just before
// the press, for a moment: the save waits it out. A hold that lasts ends in the save's error, with
// the earlier output as it was.
TEST_F(ActionFrame, AnEarlierOutputHeldForAMomentIsReplacedAndOneHeldForGoodIsNot)
{
    write_bytes(path("bridge.group"), worked_example);
    write_bytes(path("bridge_destroyed.Group"), "earlier output\n");
    choose(path("bridge.group"));
    {
        FileHolder const for_a_moment(path("bridge_destroyed.Group"), 1000);
        ASSERT_TRUE(for_a_moment.holding());
        destroy();
        EXPECT_EQ(last_box(), "Info: New file has been created!");
    }
    std::string const created = read_bytes(path("bridge_destroyed.Group"));
    EXPECT_NE(created, "earlier output\n");
    EXPECT_NE(created.find(as_saved("  Damaged\n")), std::string::npos);
    {
        FileHolder const for_good(path("bridge_destroyed.Group"));
        ASSERT_TRUE(for_good.holding());
        destroy();
        EXPECT_EQ(last_box(), "Error: Could not save file!");
    }
    EXPECT_EQ(read_bytes(path("bridge_destroyed.Group")), created);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
        (QStringList { "bridge.group", "bridge_destroyed.Group" }));
}

TEST_F(ActionFrame, WindowsShowsBackslashesAndSavesBesideTheChosenFile)
{
    // The dialog gives "/" between the parts of a path; the panel shows and prints backslashes.
    choose("D:/maps/bridge.group");
    EXPECT_EQ(frame->file_name, "D:\\maps\\bridge.group");
    EXPECT_EQ(frame->set_filename->text(), "Group File:  D:\\maps\\bridge.group");
    EXPECT_EQ(output.text(), "100\n.group\nD:\\maps\\bridge.group\n");

    // A name that code page 1252 cannot spell goes through the real reading and saving.
    QString const name = QString::fromUtf8("\xD0\xBC\xD0\xBE\xD1\x81\xD1\x82 \xF0\x9F\x94\xA5");
    write_bytes(path(name + ".group"), "Block\r\n  DamageThreshold = 1;\n  DeleteAfterDeath = 1;\r");
    std::string const printed_before = output.text();
    choose(path(name + ".group"));
    EXPECT_EQ(frame->file_name, QDir::toNativeSeparators(path(name + ".group")));
    // Standard output here is a file: the path comes out in UTF-8, every character kept.
    EXPECT_EQ(output.text().substr(printed_before.size()),
        ".group\n" + QDir::toNativeSeparators(path(name + ".group")).toUtf8().toStdString() + "\n");
    pick_level(0);
    destroy();
    EXPECT_EQ(last_box(), "Info: New file has been created!");
    EXPECT_EQ(read_bytes(path(name + "_destroyed.Group")),
        "Block\r\n  DamageThreshold = 1;\r\n  DeleteAfterDeath = 1;\r\n  Damaged\r\n  {\r\n  }\r\n");
}

#endif

} // namespace action_frame_tests
