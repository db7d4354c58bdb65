#include "group_file/group_file.h"

#include "group_file/regular_file.h"

namespace shatterwick {

namespace {

// Large enough that writing costs one system call per slice, small enough to stay in the cache.
constexpr std::size_t write_slice = std::size_t { 1 } << 20;
constexpr std::size_t read_slice = write_slice;

// Reads the file to its end a slice at a time through one small buffer that stays in the cache
// (a read straight into a big buffer costs more than the copy), handing each slice to `take`;
// false if reading fails or `take` refuses a slice.
template <typename Take> bool read_slices(RegularFile& file, Take take)
{
    std::string slice(read_slice, '\0');
    while (true) {
        std::int64_t const got = file.read(slice.data(), slice.size());
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!take(std::string_view(slice).substr(0, static_cast<std::size_t>(got))))
            return false;
    }
}

} // namespace

std::optional<std::string> read_group_file(QString const& path, ReadProgress const& progress)
{
    RegularFile file(path);
    if (!file.is_open())
        return std::nullopt;
    std::uint64_t const file_size = file.size();
    // Each slice is decoded as it is read, so that the file's bytes are never held whole beside
    // the text. The decoder foresees the text's size, at once or from the first slice, so that it is
    // allocated once for a file whose characters are alike throughout (one that is not grows as it
    // goes).
    GroupTextDecoder decoder;
    std::string text;
    text.reserve(decoder.text_room_for(file_size));
    std::uint64_t read = 0;
    bool const decoded = read_slices(file, [&](std::string_view slice) {
        if (!decoder.decode(slice, text))
            return false;
        if (read == 0 && file_size > slice.size())
            text.reserve(decoder.text_room_for(file_size));
        read += slice.size();
        return !progress || progress(read, file_size);
    });
    bool const closed = file.close();
    if (!decoded || !decoder.finish(text) || !closed)
        return std::nullopt;
    return text;
}

GroupFileSave::GroupFileSave(QString const& path)
{
    failed = !file.emplace(path).is_open();
    if (!failed)
        buffer.reserve(write_slice + write_slice / 4);
}

bool GroupFileSave::refuse_if_it_replaces(QString const& kept)
{
    failed = failed || file->refuse_if_it_replaces(kept);
    return failed;
}

bool GroupFileSave::write(std::string_view piece)
{
    while (!failed && !piece.empty()) {
        // Slices keep the buffer small whatever the piece's length.
        std::string_view const slice = piece.substr(0, write_slice);
        piece.remove_prefix(slice.size());
        failed = !encoder.encode(slice, buffer) || (buffer.size() >= write_slice && !flush());
    }
    return !failed;
}

bool GroupFileSave::write_repeated(std::string_view piece)
{
    if (piece.size() > write_slice)
        return write(piece); // Kept only as slices would be: as any piece.
    failed = failed || !encoder.encode_repeated(piece, buffer) || (buffer.size() >= write_slice && !flush());
    return !failed;
}

void GroupFileSave::abandon(std::function<void()> const& between_steps)
{
    failed = true;
    if (file)
        file->abandon(between_steps);
}

bool GroupFileSave::flush()
{
    bool const written = file->write(buffer.data(), buffer.size());
    buffer.clear();
    return written;
}

bool GroupFileSave::commit(InterruptibleWait const& pause)
{
    if (failed || !encoder.finish(buffer) || !flush())
        return false; // The uncommitted temporary file is removed when the save goes.
    failed = true; // A save commits once.
    return file->commit(pause);
}

bool write_group_file(QString const& path, std::string_view group_text)
{
    GroupFileSave save(path);
    return save.write(group_text) && save.commit();
}

} // namespace shatterwick
