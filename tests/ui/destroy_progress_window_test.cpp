// The progress window of a run: how often a report lets the window answer.

#include "ui/destroy_progress_window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QProgressDialog>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Counts the passes of the event loop: each time its event is delivered it posts the next, which
// the same pass leaves for the following one.
class PassCounter final : public QObject {
public:
    bool event(QEvent* event) override
    {
        if (event->type() != pass_event)
            return QObject::event(event);
        ++passes;
        QCoreApplication::postEvent(this, new QEvent(pass_event));
        return true;
    }

    static constexpr auto pass_event = static_cast<QEvent::Type>(QEvent::User + 1);
    int passes { 0 };
};

} // namespace

// A report that moves the bar lets the window answer once: the events are not processed a second
// time by the progress window's own update of its value.
TEST(DestroyProgressWindow, EachReportProcessesTheEventsOnce)
{
    QWidget window;
    window.show();
    DestroyProgressWindow progress(&window);
    QThread::msleep(600);
    ASSERT_TRUE(progress.report_progress(1, 10));
    ASSERT_NE(window.findChild<QProgressDialog*>(), nullptr);

    PassCounter counter;
    QCoreApplication::postEvent(&counter, new QEvent(PassCounter::pass_event));
    for (std::uint64_t done = 2; done <= 5; ++done) {
        QThread::msleep(60);
        ASSERT_TRUE(progress.report_progress(done, 10));
    }
    EXPECT_EQ(counter.passes, 4);
    EXPECT_EQ(window.findChild<QProgressDialog*>()->value(), 500);
}
