#include "pressed_window_windows.h"

#include "ui/action_frame.h"
#include "ui/main_application.h"

#include "window_asker_windows.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>

namespace shatterwick::bench {

namespace {

using Clock = std::chrono::steady_clock;

double milliseconds_between(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// One press of a key, down and up, as the keyboard gives it.
void press_key(WORD key)
{
    INPUT keys[2] {};
    keys[0].type = INPUT_KEYBOARD;
    keys[0].ki.wVk = key;
    keys[1] = keys[0];
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof(INPUT));
}

void process_events_for(std::chrono::milliseconds span)
{
    for (auto const until = Clock::now() + span; Clock::now() < until;)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Notes when the first message box paints itself, and then closes it, as the user would.
class BoxWatcher final : public QObject {
public:
    BoxWatcher() { QApplication::instance()->installEventFilter(this); }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && text.isEmpty()) {
            if (auto* box = qobject_cast<QMessageBox*>(object)) {
                painted = Clock::now();
                text = box->text();
                QTimer::singleShot(0, box, &QDialog::accept);
            }
        }
        return false;
    }

    QString text;
    Clock::time_point painted;
};

// Presses Escape once the progress window's bar is nine tenths along, and notes when the window
// ends. Its timer fires whenever the run lets the window answer.
class LateEscape final : public QObject {
public:
    LateEscape()
    {
        QObject::connect(&ticker, &QTimer::timeout, this, [this] { look(); });
        ticker.start(5);
    }

    std::optional<Clock::time_point> pressed;
    std::optional<Clock::time_point> ended;

private:
    void look()
    {
        auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (pressed || !progress || progress->value() < progress->maximum() * 9 / 10)
            return;
        QObject::connect(progress, &QObject::destroyed, this, [this] { ended = Clock::now(); });
        pressed = Clock::now();
        press_key(VK_ESCAPE);
    }

    QTimer ticker;
};

// Shows the real window with `input` chosen and Destroy! in focus, and a second process asking it;
// then calls `press` and lets the window run until `finished` gives the step's figure.
PressedRun run_in_a_real_window(QString const& input, QString const& asker_file, char* program,
    std::function<void()> const& press, std::function<std::optional<double>()> const& finished)
{
    int count = 1;
    char* arguments[] = { program, nullptr };
    PressedRun run;
    std::optional<WindowAsker> asker;
    {
        QApplication application(count, arguments);
        MainApplication window;
        window.show();
        window.action_frame->take_chosen_file(QString(input).replace('\\', '/'));
        auto* const destroy = window.action_frame->destruct_action;
        auto const native = reinterpret_cast<HWND>(window.winId());
        asker.emplace(native, asker_file);
        window.activateWindow();
        destroy->setFocus();
        // The window comes up and the asker settles in before the press.
        process_events_for(std::chrono::milliseconds(500));
        if (!asker->started() || GetForegroundWindow() != native || QApplication::focusWidget() != destroy) {
            std::fprintf(stderr, "the window did not come to the front with Destroy! in focus\n");
            return run;
        }
        QTimer waking; // The wait below wakes now and then, if nothing else comes.
        waking.start(100);
        press();
        std::optional<double> figure;
        for (auto const until = Clock::now() + std::chrono::minutes(2); !figure && Clock::now() < until;
            figure = finished())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        process_events_for(std::chrono::milliseconds(200));
        if (!figure)
            return run;
        run.milliseconds = *figure;
    }
    auto const waited = asker->longest_wait_ms();
    run.ok = waited.has_value();
    run.longest_wait_ms = waited.value_or(0);
    return run;
}

} // namespace

PressedRun press_destroy_until_the_box(QString const& input, QString const& asker_file, char* program)
{
    std::optional<BoxWatcher> box;
    Clock::time_point pressed;
    auto run = run_in_a_real_window(
        input, asker_file, program,
        [&] {
            box.emplace();
            pressed = Clock::now();
            press_key(VK_SPACE);
        },
        [&]() -> std::optional<double> {
            if (box->text.isEmpty())
                return std::nullopt;
            return milliseconds_between(pressed, box->painted);
        });
    run.ok = run.ok && box && box->text == "New file has been created!";
    return run;
}

PressedRun press_escape_late(QString const& input, QString const& asker_file, char* program)
{
    std::optional<BoxWatcher> box;
    std::optional<LateEscape> escape;
    auto run = run_in_a_real_window(
        input, asker_file, program,
        [&] {
            box.emplace();
            escape.emplace();
            press_key(VK_SPACE);
        },
        [&]() -> std::optional<double> {
            if (!box->text.isEmpty())
                return -1.0; // The run went to its end: the Escape did not stop it, or never came.
            if (!escape->ended)
                return std::nullopt;
            return milliseconds_between(*escape->pressed, *escape->ended);
        });
    // A run too short for a progress window has nothing to escape: it ends with its box, and -1.
    bool const stopped = box && box->text.isEmpty() && escape && escape->ended;
    bool const too_short = box && box->text == "New file has been created!" && escape && !escape->pressed;
    run.ok = run.ok && (stopped || too_short);
    return run;
}

} // namespace shatterwick::bench
