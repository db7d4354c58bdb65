#pragma once

// A chosen file, opened for reading only and without ever waiting on it: a FIFO or a device at its
// name would hold the window for good, waiting for a writer that never comes. Only a regular file
// (a disk file on Windows) is opened. One back-end per platform, on the system's own calls.

#include <QString>

#include <cstddef>
#include <cstdint>

namespace shatterwick {

class RegularFile {
public:
    // Opens the file that `path` leads to; is_open() is false where it leads to anything but a
    // regular file, or the file cannot be opened.
    explicit RegularFile(QString const& path);
    ~RegularFile();
    RegularFile(RegularFile const&) = delete;
    RegularFile& operator=(RegularFile const&) = delete;

    [[nodiscard]] bool is_open() const { return handle != closed; }
    // The file's size as the system gave it at the open.
    [[nodiscard]] std::uint64_t size() const { return file_size; }
    // Reads up to `size` bytes into `data`: how many were read, 0 at the end, -1 if reading failed.
    [[nodiscard]] std::int64_t read(char* data, std::size_t size);
    // False if the system reports a failure.
    bool close();

private:
    static constexpr std::intptr_t closed = -1;
    std::intptr_t handle { closed }; // A descriptor on POSIX, a HANDLE on Windows.
    std::uint64_t file_size { 0 };
};

} // namespace shatterwick
