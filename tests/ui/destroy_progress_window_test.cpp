// The progress window of a run: how often a report lets the window answer.

#include "ui/destroy_progress_window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QProgressDialog>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>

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

// A report lets the window answer once 50 ms of the run have passed since it last did, and then
// once: the events are not processed a second time by the progress window's own update of its
// value. The test drives the run's clock, so that the machine's speed has no say.
TEST(DestroyProgressWindow, EachReportProcessesTheEventsOnce)
{
    QWidget window;
    window.show();
    qint64 now = 0;
    DestroyProgressWindow progress(&window, [&now] { return now; });
    now = 600; // Past the half second after which the progress window stands.
    ASSERT_TRUE(progress.report_progress(1, 10));
    ASSERT_NE(window.findChild<QProgressDialog*>(), nullptr);

    PassCounter counter;
    QCoreApplication::postEvent(&counter, new QEvent(PassCounter::pass_event));
    for (int answers = 1; answers <= 4; ++answers) {
        auto const done = static_cast<std::uint64_t>(answers + 1);
        now += 49;
        ASSERT_TRUE(progress.report_progress(done, 10));
        EXPECT_EQ(counter.passes, answers - 1) << "answered sooner than 50 ms after the last time";
        now += 1;
        ASSERT_TRUE(progress.report_progress(done, 10));
        EXPECT_EQ(counter.passes, answers);
    }
    EXPECT_EQ(window.findChild<QProgressDialog*>()->value(), 500);
}

// At the end of a run the window answers once more, however soon after the last time, and the
// next report waits its 50 ms from there.
TEST(DestroyProgressWindow, AnswersNowWhenAskedAndReportsWaitFromThere)
{
    QWidget window;
    window.show();
    qint64 now = 0;
    DestroyProgressWindow progress(&window, [&now] { return now; });
    PassCounter counter;
    QCoreApplication::postEvent(&counter, new QEvent(PassCounter::pass_event));
    now = 10;
    progress.answer_now();
    EXPECT_EQ(counter.passes, 1);
    now = 59;
    ASSERT_TRUE(progress.report_progress(1, 10));
    EXPECT_EQ(counter.passes, 1) << "answered sooner than 50 ms after the answer asked for";
    now = 60;
    ASSERT_TRUE(progress.report_progress(1, 10));
    EXPECT_EQ(counter.passes, 2);
}
