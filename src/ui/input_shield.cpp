#include "ui/input_shield.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

InputShield::InputShield(QWidget* window)
{
    // The window system's input reaches the native window first, and the widgets only through it;
    // a control pressed directly is not held up here.
    if (QWindow* native = window->windowHandle())
        native->installEventFilter(this);
}

bool InputShield::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Enter: // Hovered controls would look as if they took a press; a leave goes through.
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::NativeGesture:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}
