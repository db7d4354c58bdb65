/*
 * Picks WM_CLOSE out of the native events.
 */
#include "ui/close_request.h"

#include <QByteArray>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace shatterwick {

bool is_close_request(QByteArray const& event_type, void const* message)
{
    // The type test must come first: the cast holds only for a MSG.
    return event_type == "windows_generic_MSG" && static_cast<MSG const*>(message)->message == WM_CLOSE;
}

} // namespace shatterwick
