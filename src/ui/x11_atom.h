#pragma once

// An X11 atom by its name, asked of the X server and waited for: for the few atoms of the
// window manager's and the drag and drop protocols, asked once each. No Qt, no window.

#include <xcb/xcb.h>

namespace shatterwick {

// The atom, or XCB_ATOM_NONE where the server gave no answer.
xcb_atom_t x11_atom(xcb_connection_t* connection, char const* name);

} // namespace shatterwick
