#pragma once

// The close that a window system sends a window when the user closes it, sent from outside the
// program: on X11 the window manager's WM_DELETE_WINDOW message, from an X connection of its own;
// on Windows WM_CLOSE, posted by a second process, as another program or the taskbar posts it.
// One back-end per platform.

#include <memory>

class QWidget;

namespace shatterwick::testing_support {

class NativeClose {
public:
    // Gets ready to close `window`, a shown top-level window, so that send() costs no more than
    // the message itself.
    explicit NativeClose(QWidget* window);
    ~NativeClose();
    NativeClose(NativeClose const&) = delete;
    NativeClose& operator=(NativeClose const&) = delete;

    // False where the platform in use is not the window system of this back-end, or it could not
    // be reached.
    bool ready() const { return channel != nullptr; }
    // Sends the close; the program sees it in its event loop, as it sees the window system's own.
    void send();

private:
    struct Channel;
    std::unique_ptr<Channel> channel;
};

} // namespace shatterwick::testing_support
