#pragma once

// Room at the end of a string for a writer to fill, without zero-filling it first: on the text
// layer's hot paths the fill costs about as much as the bytes written, and several times that
// under Wine, whose memset is slow. Private to group_text.

#include <cstddef>
#include <string>

namespace shatterwick::detail {

// Grows `text` by `room` bytes for `write(char* end)` to fill, and ends it after the bytes that
// `write` says it wrote (at most `room`). Where the library cannot leave the room unfilled, the
// room is zero-filled first.
template <typename Write> void append_in_room(std::string& text, std::size_t room, Write write)
{
    std::size_t const offset = text.size();
#if defined(_GLIBCXX_RELEASE) && _GLIBCXX_RELEASE >= 13
    text.__resize_and_overwrite(offset + room, [&](char* data, std::size_t) { return offset + write(data + offset); });
#else
    text.resize(offset + room);
    text.resize(offset + write(text.data() + offset));
#endif
}

} // namespace shatterwick::detail
