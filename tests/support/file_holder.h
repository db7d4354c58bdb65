#pragma once

// Keeps a file open in another process, without sharing it, as an editor or a game may hold an
// output file on Windows: until the holder goes, the file can be neither replaced nor removed.

#include <QString>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace shatterwick::testing_support {

class FileHolder {
public:
    // Starts the helper program hold_file.exe, found beside the running test, on `path`: until the
    // holder goes, or for `milliseconds` only where that is more than 0.
    explicit FileHolder(QString const& path, int milliseconds = 0);
    // Lets the helper close the file and end.
    ~FileHolder();
    FileHolder(FileHolder const&) = delete;
    FileHolder& operator=(FileHolder const&) = delete;

    // True once the helper has said that it holds the file.
    bool holding() const { return is_holding; }

private:
    PROCESS_INFORMATION process {};
    HANDLE to_helper { nullptr }; // Closing it tells the helper to let go.
    bool is_holding { false };
};

} // namespace shatterwick::testing_support
