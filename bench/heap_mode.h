#pragma once

// Large buffers normally come fresh from the kernel on every call, and on this kind of machine
// faulting their pages in costs more than filling them. `--warm_heap` keeps freed memory in the
// process instead, so that a second run shows the cost of the work itself.

namespace shatterwick::bench {

// Removes `--warm_heap` from the arguments and, if it was there, switches the allocator to reuse.
void apply_heap_mode(int& argc, char** argv);

} // namespace shatterwick::bench
