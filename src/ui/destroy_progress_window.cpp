#include "ui/destroy_progress_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QProgressDialog>

#include <algorithm>
#include <utility>

namespace {

// Events are processed at least this often, so that the window never stops answering; more often
// would only slow the run.
constexpr qint64 answer_every_ms = 50;
// A run that ends sooner shows no progress window, only the wait cursor.
constexpr qint64 show_after_ms = 500;
constexpr int bar_steps = 1000;

} // namespace

DestroyProgressWindow::DestroyProgressWindow(QWidget* parent_window, Clock run_clock)
    : window(parent_window)
    , shield(parent_window)
    , clock(std::move(run_clock))
{
    if (!clock) {
        QElapsedTimer timer;
        timer.start();
        clock = [timer] { return timer.elapsed(); };
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

DestroyProgressWindow::~DestroyProgressWindow()
{
    if (busy_cursor)
        QApplication::restoreOverrideCursor();
}

bool DestroyProgressWindow::report_progress(std::uint64_t done, std::uint64_t total)
{
    qint64 const now = clock();
    if (now - last_answer < answer_every_ms)
        return !cancelled;
    if (!progress_window && now >= show_after_ms) {
        answer_now(); // Making the progress window takes a moment of its own.
        show_progress_window();
    }
    if (progress_window) {
        int const step
            = total == 0 ? 0 : static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * bar_steps);
        bar->setValue(std::min(step, bar_steps));
    }
    answer_now();
    return !cancelled;
}

void DestroyProgressWindow::answer_now()
{
    last_answer = clock();
    // All of them: the window system counts its close among the user's input, which must not wait
    // for the run. The shield keeps the presses themselves off the panel.
    QApplication::processEvents();
}

void DestroyProgressWindow::show_progress_window()
{
    progress_window
        = std::make_unique<QProgressDialog>("Writing the _destroyed.Group file...", "Cancel", 0, bar_steps, window);
    progress_window->setWindowTitle("Destroy!");
    progress_window->setWindowModality(Qt::WindowModal);
    progress_window->setAutoClose(false);
    progress_window->setAutoReset(false);
    progress_window->setMinimumDuration(0);
    bar = new QProgressBar;
    progress_window->setBar(bar);
    bar->setRange(0, bar_steps);
    QObject::connect(progress_window.get(), &QProgressDialog::canceled, [this] { cancelled = true; });
    if (busy_cursor) {
        QApplication::restoreOverrideCursor();
        busy_cursor = false;
    }
    progress_window->show();
}
