#pragma once

// Where a helper program that the build copies beside the test programs lies (Windows only).

#include <string>

namespace shatterwick::testing_support {

// The full path of `file_name` in the folder of the running test program.
[[nodiscard]] std::wstring program_beside_tests(std::wstring const& file_name);

} // namespace shatterwick::testing_support
