#pragma once

// What a fuzz target does when a property fails: abort, so that libFuzzer keeps the input.

#include <cstdlib>

namespace shatterwick::fuzzing {

inline void require(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace shatterwick::fuzzing
