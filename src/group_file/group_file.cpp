#include "group_file/group_file.h"

#include "group_file/file_identity.h"

#include <QFile>
#include <QFileInfo>

namespace shatterwick {

namespace {

// Large enough that writing costs one system call per slice, small enough to stay in the cache.
constexpr std::size_t write_slice = std::size_t { 1 } << 20;
constexpr std::size_t read_slice = write_slice;

// Reads the file to its end a slice at a time through one small buffer that stays in the cache
// (a read straight into a big buffer costs more than the copy), handing each slice to `take`;
// false if reading fails or `take` refuses a slice.
template <typename Take> bool read_slices(QFile& file, Take take)
{
    std::string slice(read_slice, '\0');
    while (true) {
        qint64 const got = file.read(slice.data(), static_cast<qint64>(slice.size()));
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!take(std::string_view(slice).substr(0, static_cast<std::size_t>(got))))
            return false;
    }
}

// A system encoding other than UTF-8: the file goes through the decoder a slice at a time, so
// that its bytes are never held whole beside the text.
std::optional<std::string> read_and_decode(QFile& file)
{
    GroupTextDecoder decoder;
    std::string text;
    auto const file_size = static_cast<double>(std::max<qint64>(file.size(), 0));
    bool first = true;
    bool const decoded = read_slices(file, [&](std::string_view slice) {
        if (!decoder.decode(slice, text))
            return false;
        // The text's size, foreseen from the first slice, so that it is allocated once for a file
        // whose characters are alike throughout; a file that is not grows the text as it goes.
        if (first && file_size > static_cast<double>(slice.size())) {
            double const per_byte = static_cast<double>(text.size()) / static_cast<double>(slice.size());
            text.reserve(static_cast<std::size_t>(file_size * per_byte * 1.02) + read_slice);
        }
        first = false;
        return true;
    });
    if (!decoded || !decoder.finish(text))
        return std::nullopt;
    return text;
}

// UTF-8: the file's bytes go into the buffer that decoding checks and normalises in place, with
// no room made first, which would fill it with zeros. The size is a first guess: a file that
// grows while it is read is read to its end all the same.
std::optional<std::string> read_in_place(QFile& file)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(std::max<qint64>(file.size(), 0)));
    if (!read_slices(file, [&](std::string_view slice) {
            bytes.append(slice);
            return true;
        }))
        return std::nullopt;
    return decode_group_text(std::move(bytes));
}

} // namespace

std::optional<std::string> read_group_file(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    auto text = decodes_in_place() ? read_in_place(file) : read_and_decode(file);
    file.close();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return text;
}

GroupFileSave::GroupFileSave(QString const& path, QString const& kept)
    : file(path)
{
    // Saving replaces the file by renaming, which a read-only file would not stop.
    QFileInfo const existing(path);
    if (existing.exists() && !existing.isWritable())
        failed = true;
    // Saving renames over the name the path's links lead to, which must not be the name the chosen
    // file is read through, in either direction.
    else if (!kept.isEmpty() && save_would_replace(path, kept))
        failed = true;
    else
        failed = !file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (!failed)
        buffer.reserve(write_slice + write_slice / 4);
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

bool GroupFileSave::flush()
{
    auto const size = static_cast<qint64>(buffer.size());
    bool const written = file.write(buffer.data(), size) == size;
    buffer.clear();
    return written;
}

bool GroupFileSave::commit()
{
    if (failed || !encoder.finish(buffer) || !flush())
        return false; // The uncommitted temporary file is removed when the save goes.
    failed = true; // A save commits once.
    return file.commit();
}

bool write_group_file(QString const& path, std::string_view group_text)
{
    GroupFileSave save(path);
    return save.write(group_text) && save.commit();
}

} // namespace shatterwick
