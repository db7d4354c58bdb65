#pragma once

// Measures how much resident memory one call adds at its peak, from the kernel's own
// high-water mark, so that allocations made inside libraries are counted too.

#include <cstddef>
#include <functional>

namespace shatterwick::bench {

// Bytes by which the peak resident size during `call` exceeded the resident size before it;
// 0 where the platform offers no way to reset the high-water mark.
std::size_t peak_memory_added_by(std::function<void()> const& call);

} // namespace shatterwick::bench
