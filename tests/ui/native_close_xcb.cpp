#include "native_close.h"

#include "ui/x11_atom.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

namespace shatterwick::testing_support {

// A client of the program's X server of its own, as a window manager is.
struct NativeClose::Channel {
    xcb_connection_t* connection { nullptr };
    xcb_window_t window { XCB_WINDOW_NONE };
    xcb_atom_t protocols { XCB_ATOM_NONE };
    xcb_atom_t delete_window { XCB_ATOM_NONE };
};

NativeClose::NativeClose(QWidget* window)
{
    if (QGuiApplication::platformName() != "xcb")
        return;
    xcb_connection_t* const connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    channel = std::make_unique<Channel>();
    channel->connection = connection;
    channel->window = static_cast<xcb_window_t>(window->winId());
    channel->protocols = x11_atom(connection, "WM_PROTOCOLS");
    channel->delete_window = x11_atom(connection, "WM_DELETE_WINDOW");
    if (channel->protocols == XCB_ATOM_NONE || channel->delete_window == XCB_ATOM_NONE) {
        xcb_disconnect(connection);
        channel.reset();
    }
}

NativeClose::~NativeClose()
{
    if (channel)
        xcb_disconnect(channel->connection);
}

void NativeClose::send()
{
    // As the ICCCM has a window manager ask a client to close one of its windows: sent to the
    // window with no event mask, which delivers it to the client that made the window.
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = channel->window;
    message.type = channel->protocols;
    message.data.data32[0] = channel->delete_window;
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(
        channel->connection, 0, channel->window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<char const*>(&message));
    // A round trip: once it returns, the server has passed the message on.
    std::free(xcb_get_input_focus_reply(channel->connection, xcb_get_input_focus(channel->connection), nullptr));
}

} // namespace shatterwick::testing_support
