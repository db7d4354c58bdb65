#include "ui/close_request.h"

#include "ui/x11_atom.h"

#include <QByteArray>
#include <QGuiApplication>

#include <xcb/xcb.h>

namespace shatterwick {

namespace {

// The two atoms of a close request, asked of the X server once for each connection: client
// messages are rare enough that the first may wait for the answer.
struct CloseAtoms {
    xcb_connection_t* connection { nullptr };
    xcb_atom_t protocols { XCB_ATOM_NONE };
    xcb_atom_t delete_window { XCB_ATOM_NONE };
};

CloseAtoms const& close_atoms(xcb_connection_t* connection)
{
    static CloseAtoms atoms;
    if (atoms.connection != connection)
        atoms = { connection, x11_atom(connection, "WM_PROTOCOLS"), x11_atom(connection, "WM_DELETE_WINDOW") };
    return atoms;
}

} // namespace

bool is_close_request(QByteArray const& event_type, void const* message)
{
    if (event_type != "xcb_generic_event_t")
        return false;
    // The top bit marks an event that a client sent, as a window manager sends this one.
    if ((static_cast<xcb_generic_event_t const*>(message)->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    auto const* client_message = static_cast<xcb_client_message_event_t const*>(message);
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (client_message->format != 32 || !x11)
        return false;
    CloseAtoms const& atoms = close_atoms(x11->connection());
    return client_message->type == atoms.protocols && client_message->data.data32[0] == atoms.delete_window;
}

} // namespace shatterwick
