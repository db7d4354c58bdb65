#pragma once

// Strict conversions through iconv (POSIX only), for the back-end's decoder and encoder and for
// what is asked of a codeset once (codeset_forms). Private to group_text.

#include <iconv.h>

#include <string>
#include <string_view>

namespace shatterwick::detail {

inline iconv_t const no_converter = reinterpret_cast<iconv_t>(-1);

// An iconv converter, closed with its owner; `no_converter` where iconv cannot convert between the
// two codesets.
class Converter {
public:
    Converter(char const* to, char const* from)
        : handle(iconv_open(to, from))
    {
    }
    ~Converter()
    {
        if (is_open())
            iconv_close(handle);
    }
    Converter(Converter const&) = delete;
    Converter& operator=(Converter const&) = delete;

    [[nodiscard]] bool is_open() const { return handle != no_converter; }
    [[nodiscard]] iconv_t get() const { return handle; }

private:
    iconv_t handle;
};

enum class Converted {
    all,
    cut_off, // All but a character that `in` ends inside of: `in` holds what is left.
    failed, // An invalid sequence, or a character the target lacks.
};

// Converts `in` strictly, appending to `out` and taking what it converted from `in`. With `in`
// empty, ends the text: writes what iconv still holds (a shift back to the initial state, or a
// character it kept to see what follows), so that an empty `in` must never stand for a slice.
Converted convert_part(iconv_t converter, std::string_view& in, std::string& out);

// Converts all of `in` strictly, appending to `out`; with `in` empty, ends the text. False on an
// invalid or cut-off sequence, or a character the target lacks.
bool convert(iconv_t converter, std::string_view in, std::string& out);

} // namespace shatterwick::detail
