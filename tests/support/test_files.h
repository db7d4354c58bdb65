#pragma once

// Plain whole-file reads and writes for tests, independent of the code under test.

#include <QString>

#include <string>

namespace shatterwick::testing_support {

// Writes `bytes` as the whole file; a failure fails the calling test.
void write_bytes(QString const& path, std::string const& bytes);

// The whole file, or "<unreadable>".
std::string read_bytes(QString const& path);

} // namespace shatterwick::testing_support
