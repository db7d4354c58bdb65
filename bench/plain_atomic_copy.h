#pragma once

// The floor a Destroy cannot beat: read the input whole and write the output's number of bytes
// through the same atomic save, in slices of the save's own length. Shared by the file benchmarks.

#include <QString>

#include <cstddef>

namespace shatterwick::bench {

// False if a step failed or the input was empty.
[[nodiscard]] bool plain_atomic_copy(QString const& input, QString const& output, std::size_t output_size);

} // namespace shatterwick::bench
