#pragma once

// A second process that asks a window with WM_NULL every 50 ms until the window is gone, as
// Windows does to tell whether a window has stopped answering (five seconds unanswered and it is
// marked "Not Responding"), and notes the longest that one question waited.

#include <QString>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <optional>

namespace shatterwick::bench {

// The asking process itself: `program ask HWND FILE` writes the longest wait, in milliseconds, to
// FILE once the window is gone.
int ask_window(HWND window, QString const& result_file);

class WindowAsker {
public:
    // Starts this program again as the asking process of `window`.
    WindowAsker(HWND window, QString result_file);
    ~WindowAsker();
    WindowAsker(WindowAsker const&) = delete;
    WindowAsker& operator=(WindowAsker const&) = delete;

    [[nodiscard]] bool started() const { return asking != nullptr; }
    // Waits for the asking process to end, once the window is gone; the longest wait in ms.
    std::optional<double> longest_wait_ms();

private:
    QString result_file;
    HANDLE asking { nullptr };
};

} // namespace shatterwick::bench
