#pragma once

// Destroy! pressed in the real window as the user presses it: the windows platform, the keys sent
// through the window system's input (SendInput) to the focused button, the toolkit's own boxes,
// and a second process asking the window with WM_NULL throughout (window_asker_windows.h). Under
// Wine the window needs an X display, with a window manager as on every desktop: without one,
// Wine 8 waits two seconds whenever a window is hidden.

#include <QString>

namespace shatterwick::bench {

struct PressedRun {
    bool ok { false };
    double milliseconds { 0 }; // What the step times.
    double longest_wait_ms { 0 }; // The longest a WM_NULL waited for the window.
};

// Space on the focused Destroy! button, timed until the "Info" box has painted itself.
PressedRun press_destroy_until_the_box(QString const& input, QString const& asker_file, char* program);

// Destroy! pressed, and Escape once the progress window's bar is nine tenths along, when the most
// is written; timed from the Escape to the end of the progress window. A box after an Escape is a
// failure; a run over before any progress window showed gives -1.
PressedRun press_escape_late(QString const& input, QString const& asker_file, char* program);

} // namespace shatterwick::bench
