/*
 * Drives iconv over a string view and appends to a string, making more room until the call goes
 * through. convert_part drops the converted bytes from its input and sorts iconv's errno into a
 * result. convert accepts only a complete conversion.
 */
#include "group_text/iconv_conversion.h"

#include <cerrno>
#include <cstddef>

namespace shatterwick::detail {

Converted convert_part(iconv_t converter, std::string_view& in, std::string& out)
{
    char* in_pos = const_cast<char*>(in.data());
    std::size_t in_left = in.size();
    bool const ending = in.empty();
    std::size_t used = out.size();
    // A first guess: 100 bytes in get 166 bytes of room, and an empty input still gets 16.
    std::size_t room = in.size() + in.size() / 2 + 16;
    while (true) {
        out.resize(used + room);
        char* out_pos = out.data() + used;
        std::size_t out_left = room;
        std::size_t const result = ending ? iconv(converter, nullptr, nullptr, &out_pos, &out_left)
                                          : iconv(converter, &in_pos, &in_left, &out_pos, &out_left);
        // Read before the resize below, which may change errno.
        int const error = errno;
        used = static_cast<std::size_t>(out_pos - out.data());
        out.resize(used);
        in.remove_prefix(in.size() - in_left);
        if (result != static_cast<std::size_t>(-1))
            return Converted::all;
        if (error == EINVAL)
            return Converted::cut_off;
        if (error != E2BIG)
            return Converted::failed;
        room = 2 * room;
    }
}

bool convert(iconv_t converter, std::string_view in, std::string& out)
{
    return convert_part(converter, in, out) == Converted::all;
}

} // namespace shatterwick::detail
