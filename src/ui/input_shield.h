#pragma once

// Keeps the user's input off one window for as long as it lives: the presses, keys, wheel turns,
// touches and drops that the window system sends the window go no further, as Qt keeps them from
// a window that a modal window blocks. The window looks as before, and assistive technology sees
// the same controls the eye sees; what it or the program does to a control directly is left to
// the panel's own guard.

#include <QObject>

class QWidget;

class InputShield final : public QObject {
public:
    // `window` is a top-level window; not owned. A window not yet shown takes no input to keep off.
    explicit InputShield(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
