#pragma once

// Windows paths in the form that no MAX_PATH limit applies to, as Qt's own file code opens them
// (Windows only).

#include <QString>

#include <string>

namespace shatterwick {

// The absolute path with its "." and ".." resolved, behind \\?\ (\\?\UNC\ for a share).
[[nodiscard]] std::wstring long_path(QString const& path);

} // namespace shatterwick
