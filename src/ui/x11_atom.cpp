/*
 * Interns a name over XCB, waiting for the reply.
 */
#include "ui/x11_atom.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace shatterwick {

xcb_atom_t x11_atom(xcb_connection_t* connection, char const* name)
{
    // With 0 the server creates an unknown name instead of answering none.
    auto const cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    // XCB allocates the reply with malloc; the caller frees it.
    if (!reply)
        return XCB_ATOM_NONE;
    xcb_atom_t const atom = reply->atom;
    std::free(reply);
    return atom;
}

} // namespace shatterwick
