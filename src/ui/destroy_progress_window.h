#pragma once

// The progress of a Destroy run, which runs on the window's one thread: between the run's slices
// the window answers the system, and a run that lasts longer than half a second gets a modal
// window with a bar that follows the bytes read and written and a Cancel button. The window takes
// none of the user's input while the run goes on.

#include "group_file/destroy_group_file.h"
#include "ui/input_shield.h"

#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <memory>

class QProgressBar;
class QProgressDialog;
class QWidget;

class DestroyProgressWindow final : public shatterwick::DestroyProgress {
public:
    // The milliseconds since the run began.
    using Clock = std::function<qint64()>;

    // `window` is the window the progress window is modal to; not owned. The run's time is read
    // from a steady clock, or from `clock` where a test drives it.
    explicit DestroyProgressWindow(QWidget* window, Clock clock = {});
    ~DestroyProgressWindow();
    DestroyProgressWindow(DestroyProgressWindow const&) = delete;
    DestroyProgressWindow& operator=(DestroyProgressWindow const&) = delete;

    // Answers the system at most every 50 ms of work; false once the user has pressed Cancel.
    bool report_progress(std::uint64_t done, std::uint64_t total) override;
    // Ends the run at its next report, as Cancel does.
    void stop() { cancelled = true; }
    // Lets the window answer the system now, however soon after the last time, its input still
    // held off: at the end of a run, so that the progress window's end and the box that follows
    // start from a fresh answer.
    void answer_now();

private:
    void show_progress_window();

    QWidget* window { nullptr };
    InputShield shield;
    Clock clock;
    qint64 last_answer { 0 };
    std::unique_ptr<QProgressDialog> progress_window; // Made only once the run has lasted.
    // The progress window's bar, which it owns. Set directly: a modal QProgressDialog's setValue
    // processes events too, and each report processes them once.
    QProgressBar* bar { nullptr };
    bool busy_cursor { true }; // Shown until the progress window takes over.
    bool cancelled { false };
};
