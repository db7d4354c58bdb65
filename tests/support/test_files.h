#pragma once

// Plain whole-file reads and writes for tests, independent of the code under test.

#include <QString>

#include <string>
#include <string_view>

namespace shatterwick::testing_support {

// Writes `bytes` as the whole file; a failure fails the calling test.
void write_bytes(QString const& path, std::string const& bytes);

// The whole file, or "<unreadable>".
std::string read_bytes(QString const& path);

// `text` as a saved group file holds it on this platform: with CR LF line ends on Windows.
std::string as_saved(std::string_view text);

// A folder that CTest prepared on the Unix side before the test (tests/group_file/CMakeLists.txt:
// links, FIFOs, locked folders, which Wine follows but cannot make), or empty when the test runs on
// its own.
QString scene_folder(QString const& name);

// A byte that the system encoding of the test run refuses: none in UTF-8 is 0xFF; Windows-1252,
// the code page the Windows tests run in, leaves 0x81 undefined.
std::string undecodable_byte();

} // namespace shatterwick::testing_support
