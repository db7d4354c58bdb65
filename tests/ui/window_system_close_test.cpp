// A close of the window during a run, as the window system delivers it: on Qt's offscreen
// platform through Qt's own entry for it, which every platform plugin calls; on X11 as a window
// manager sends it, and on Windows as another program or the taskbar sends it (native_close.h).
// CTest runs these on each: offscreen with the other widget tests, X11 on a virtual screen, and
// Windows under Wine.

#include "ui/action_frame.h"
#include "ui/main_application.h"

#include "native_close.h"
#include "scripted_dialogs.h"
#include "slow_run.h"
#include "support/stdout_capture.h"
#include "support/test_files.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace shatterwick::testing_support;

namespace {

enum class When { at_a_tenth_of_a_second, progress_window_stands };

// Tells whether a progress window was shown, however briefly, while it lives.
class ProgressWindowWatch final : public QObject {
public:
    ProgressWindowWatch() { QCoreApplication::instance()->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        shown |= event->type() == QEvent::Show && qobject_cast<QProgressDialog*>(watched) != nullptr;
        return false;
    }

    bool shown { false };
};

class WindowSystemClose : public testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<MainApplication>();
        window->action_frame->use_dialogs(dialogs);
    }

    QString path(QString const& name) const { return folder.filePath(name); }

    // Closes the window as the window system does, while a run goes on, `when`; and expects the
    // run to end as Cancel ends it, then the program.
    void close_during_a_run(When when)
    {
        ActionFrame* const frame = window->action_frame;
        write_bytes(path("bridge.group"), marked_blocks(4));
        write_bytes(path("bridge_destroyed.Group"), "earlier output\n");
        dialogs.file_answers << path("bridge.group");
        QTest::mouseClick(frame->set_filename, Qt::LeftButton);
        frame->destruction_percentage = 0; // The shortest output, should the run go on.
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

        bool const offscreen = QGuiApplication::platformName() == "offscreen";
        NativeClose native(window.get());
        ASSERT_TRUE(offscreen || native.ready()) << "no way to send the close on " << platform();
        bool closed = false;
        auto const close = [&] {
            if (offscreen)
                QWindowSystemInterface::handleCloseEvent(window->windowHandle());
            else
                native.send();
            closed = true;
        };
        QTimer early;
        early.setSingleShot(true);
        QObject::connect(&early, &QTimer::timeout, close);
        if (when == When::at_a_tenth_of_a_second)
            early.start(100);
        ProgressWindowWatch progress_window;
        frame->use_destroy_run([&](QString const& chosen, int level, shatterwick::DestroyProgress& progress) {
            SlowProgress slow(progress, 80, [&] {
                auto* standing = window->findChild<QProgressDialog*>();
                if (when == When::progress_window_stands && !closed && standing && standing->isVisible())
                    close();
            });
            return shatterwick::destroy_group_file(chosen, level, {}, &slow);
        });

        // As in the program: the press comes from the event loop, which ends once the last window
        // has closed. A loop still running after 20 s ends with 1.
        QTimer::singleShot(0, [frame] { QTest::mouseClick(frame->destruct_action, Qt::LeftButton); });
        QTimer hang_guard;
        hang_guard.setSingleShot(true);
        QObject::connect(&hang_guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        hang_guard.start(20000);
        EXPECT_EQ(QApplication::exec(), 0) << "the program did not end";

        EXPECT_TRUE(closed);
        // A close at a tenth of a second ends the run long before the progress window would come.
        EXPECT_EQ(progress_window.shown, when == When::progress_window_stands);
        EXPECT_TRUE(dialogs.boxes.empty()) << (dialogs.boxes.empty() ? "" : dialogs.boxes.back().text.toStdString());
        EXPECT_TRUE(read_bytes(path("bridge_destroyed.Group")) == "earlier output\n") << "the earlier output changed";
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
            (QStringList { "bridge.group", "bridge_destroyed.Group" }));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(window->isVisible());
    }

    static std::string platform() { return QGuiApplication::platformName().toStdString(); }

    QTemporaryDir folder;
    StdoutCapture output;
    ScriptedDialogs dialogs { output };
    std::unique_ptr<MainApplication> window;
};

} // namespace

// Before the progress window stands, the run answers the system without taking the user's input;
// the close is the window system's, not the user's input to the panel.
TEST_F(WindowSystemClose, AtATenthOfASecondEndsTheRunAsCancelDoesAndThenTheProgram)
{
    close_during_a_run(When::at_a_tenth_of_a_second);
}

// The modal progress window blocks the window, and Qt drops a close aimed at a blocked window
// before any public part of it sees the close; the window sees it on its way from the window
// system, which the offscreen platform has not.
TEST_F(WindowSystemClose, WhileTheProgressWindowStandsEndsTheRunAsCancelDoesAndThenTheProgram)
{
    if (QGuiApplication::platformName() == "offscreen")
        GTEST_SKIP() << "the offscreen platform has no window system to close a window blocked by a modal one";
    close_during_a_run(When::progress_window_stands);
}
