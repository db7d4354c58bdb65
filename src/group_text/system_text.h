#pragma once

// What the two platform back-ends of group_text (POSIX and Windows, picked by the build)
// provide. Private to group_text.

#include <memory>
#include <string>
#include <string_view>

namespace shatterwick::detail {

// Decodes file bytes in the system encoding (one that is not UTF-8) to UTF-8 slice by slice, as a
// file is read, keeping a character cut between two slices until its rest comes, and one that the
// encoding holds back to see what follows it until the end. Line ends are left as they are.
class SystemDecoder {
public:
    virtual ~SystemDecoder() = default;
    // Appends the decoded slice to `text`; false if a byte sequence is not valid.
    virtual bool decode(std::string_view bytes, std::string& text) = 0;
    // Appends what the decoder still holds to `text`; false if the bytes ended inside a character.
    virtual bool finish(std::string& text) = 0;
};

// Encodes whole characters of group text into the system encoding with the platform's line ends,
// keeping a stateful encoding's state from call to call. Where characters are cut between pieces
// is GroupTextEncoder's business: an encoder only ever sees whole ones.
class SystemEncoder {
public:
    virtual ~SystemEncoder() = default;
    // Appends the encoded text to `bytes`; false if a character has no exact form there.
    virtual bool encode(std::string_view whole_characters, std::string& bytes) = 0;
    // The same for whole characters that may come again at the same place: see
    // GroupTextEncoder::encode_repeated. Only a stateless encoding may keep their bytes.
    virtual bool encode_repeated(std::string_view whole_characters, std::string& bytes)
    {
        return encode(whole_characters, bytes);
    }
    virtual void forget_repeated() noexcept { }
    // Appends what the encoder still holds, and what returns a stateful encoding to its initial
    // state.
    virtual bool finish(std::string& bytes) = 0;
};

// True where the system encoding is UTF-8: the file's bytes are then checked in place.
bool system_encoding_is_utf8();

// The decoder of a system encoding that is not UTF-8, or nullptr if the platform cannot convert it.
std::unique_ptr<SystemDecoder> make_system_decoder();

// The encoder of the system encoding, or nullptr if the platform cannot convert to it.
std::unique_ptr<SystemEncoder> make_system_encoder();

} // namespace shatterwick::detail
