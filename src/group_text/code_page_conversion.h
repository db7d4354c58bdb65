#pragma once

// Conversions between a Windows code page and UTF-8 (Windows only). Text that is nearly all ASCII
// passes through untouched wherever the code page agrees with ASCII (checked, not assumed): only
// the spans that hold other bytes are converted. A single-byte or double-byte code page converts
// those through tables built from the system's own conversion; any other goes through the system
// (by way of UTF-16) in bounded spans with buffers kept from call to call.

#include "group_text/double_byte_table.h"
#include "group_text/single_byte_table.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace shatterwick::detail {

// The longest span of non-ASCII text handed to the system at once.
constexpr std::size_t conversion_span = std::size_t { 1 } << 20;

class CodePage {
public:
    // `span` bounds what goes to the system at once, so that tests can make every cut land mid-text.
    explicit CodePage(UINT code_page, std::size_t span = conversion_span);

    // The length of the longest prefix of `bytes` that does not end inside a character: it leaves
    // out a double-byte lead byte still waiting for its partner.
    [[nodiscard]] std::size_t whole_prefix(std::string_view bytes) const;

    // Appends the UTF-8 form of `bytes`, which hold whole characters, to `text`; false if a byte
    // or byte pair is not valid in the code page, including the bytes a single-byte code page
    // leaves undefined. Line ends are left as they are.
    [[nodiscard]] bool decode(std::string_view bytes, std::string& text);

    // Appends `text`, whole UTF-8 characters, in the code page to `bytes`, with every LF as CR LF;
    // false if a character has no exact form there (no best-fit stand-in) or the UTF-8 is invalid.
    [[nodiscard]] bool encode(std::string_view text, std::string& bytes);

    [[nodiscard]] bool is_single_byte() const { return single_byte; }
    [[nodiscard]] bool passes_ascii() const { return ascii_passes; }

private:
    bool decode_by_table(std::string_view bytes, std::string& text) const;
    bool decode_by_double_byte_table(std::string_view bytes, std::string& text) const;
    bool decode_span(std::string_view bytes, std::string& text);
    bool encode_span(std::string_view text, std::string& bytes);
    std::size_t non_ascii_span_end(std::string_view bytes, std::size_t from) const;

    UINT code_page;
    std::size_t span;
    bool single_byte { false };
    bool ascii_passes { false }; // Every byte below 0x80 is that ASCII character, alone.
    std::array<bool, 256> lead {}; // The bytes that open a two-byte character.
    std::optional<SingleByteTable> table; // Single-byte code pages only.
    DoubleByteTable const* double_byte { nullptr }; // Double-byte code pages that pass ASCII only.
    std::wstring wide; // Kept from span to span.
};

} // namespace shatterwick::detail
