#pragma once

// Tells the window system's request to close a window among the native events that the window
// receives: X11's WM_DELETE_WINDOW and Windows' WM_CLOSE. It comes past a modal window that
// blocks the window, where Qt drops its own close event. One back-end per platform; on a platform
// whose events are not X11's or Windows' (Wayland, offscreen) it tells none.

class QByteArray;

namespace shatterwick {

// `event_type` and `message` as QWidget::nativeEvent() receives them.
bool is_close_request(QByteArray const& event_type, void const* message);

} // namespace shatterwick
