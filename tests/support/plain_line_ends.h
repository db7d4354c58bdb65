#pragma once

// The plain rule for the line ends of a file read as group text, a byte at a time, that the tests
// and the fuzz targets hold group_text's word-at-a-time loops against. Header-only, no Qt.

#include <cstddef>
#include <string>
#include <string_view>

namespace shatterwick::testing_support {

// CR LF, a lone CR and LF each as one LF, a byte at a time.
inline std::string with_lf_line_ends(std::string_view text)
{
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        result += text[i] == '\r' ? '\n' : text[i];
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
    }
    return result;
}

} // namespace shatterwick::testing_support
