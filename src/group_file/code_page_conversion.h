#pragma once

// Conversions between a Windows code page and UTF-8 (Windows only). Windows converts through
// UTF-16 and takes int lengths, so long texts go in chunks, each ending on a character boundary
// of its encoding: behind a double-byte code page's lead byte's partner, never inside a UTF-8
// sequence. The chunk size is a parameter so that tests can make every cut land mid-text.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace shatterwick::detail {

constexpr std::size_t conversion_chunk = std::size_t { 1 } << 28;

// Where a chunk of `bytes` in `code_page` that may hold at most `limit` bytes ends: the whole
// text if it fits, otherwise the last character boundary at or before `limit` (at least 1).
std::size_t code_page_chunk_end(std::string_view bytes, UINT code_page, std::size_t limit);

// The same for UTF-8 text.
std::size_t utf8_chunk_end(std::string_view text, std::size_t limit);

// Strict: nullopt if a byte is not valid in the code page, including the bytes that a single-byte
// code page leaves undefined.
std::optional<std::string> decode_code_page(std::string_view bytes, UINT code_page, std::size_t chunk);

// Appends `text` in the code page to `bytes`; false if a character has no exact form there.
bool encode_code_page(std::string_view text, UINT code_page, std::size_t chunk, std::string& bytes);

} // namespace shatterwick::detail
