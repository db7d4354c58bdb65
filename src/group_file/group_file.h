#pragma once

// Reads a chosen group file whole into group text, and saves group text as a file, atomically,
// while a rewriting hands it over. Uses Qt Core's file classes, so paths with any characters work
// on every platform; shows nothing and only says whether a step worked.

#include "damage/block_rewriting.h"
#include "group_file/replacement_file.h"
#include "group_text/group_text.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace shatterwick {

// Told after each slice of a file is read: the bytes read so far and the file's size as the system
// gave it at the start. False stops the reading.
using ReadProgress = std::function<bool(std::uint64_t read, std::uint64_t size)>;

// The file's text, or nullopt if it cannot be opened, read or decoded, or `progress` stopped it,
// or the name leads to anything but a regular file (a FIFO, a device). Never opens for writing.
[[nodiscard]] std::optional<std::string> read_group_file(QString const& path, ReadProgress const& progress = {});

// Saves group text piece by piece, encoding each piece as it comes, through a ReplacementFile: an
// earlier file at the path is as it was until commit() (one exception: see ReplacementFile).
class GroupFileSave final : public TextSink {
public:
    // Opens the save beside the name that `path` leads to; where the path cannot take a new file,
    // every write and the commit fail: see ReplacementFile.
    explicit GroupFileSave(QString const& path);

    // Refuses the save where it would replace the file `kept`, which must stay as it is: see
    // ReplacementFile::refuse_if_it_replaces. True where the save cannot go on, for this reason or
    // an earlier one; every write and the commit then fail.
    [[nodiscard]] bool refuse_if_it_replaces(QString const& kept);

    bool write(std::string_view piece) override;
    // A repeated piece is encoded once and its bytes kept: see GroupTextEncoder::encode_repeated.
    bool write_repeated(std::string_view piece) override;
    void forget_repeated() noexcept override { encoder.forget_repeated(); }
    // Writes what is left and puts the file in place; false if any step of the save failed. Where
    // another program holds the earlier file for a moment, `pause` comes between the tries.
    [[nodiscard]] bool commit(InterruptibleWait const& pause = {});
    // Gives the save up now: see ReplacementFile::abandon. Every later write and the commit fail.
    void abandon(std::function<void()> const& between_steps);

private:
    bool flush();

    std::optional<ReplacementFile> file;
    GroupTextEncoder encoder;
    std::string buffer; // Encoded bytes on their way to the file, written a slice at a time.
    bool failed { false };
};

// The whole text at once, saved as GroupFileSave does.
[[nodiscard]] bool write_group_file(QString const& path, std::string_view group_text);

} // namespace shatterwick
