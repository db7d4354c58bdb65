/*
 * Filters the switch out of argv in place, which has to happen before Google Benchmark parses the
 * arguments and rejects those it doesn't know.
 */
#include "heap_mode.h"

#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace shatterwick::bench {

void apply_heap_mode(int& argc, char** argv)
{
    bool warm = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--warm_heap") == 0)
            warm = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
#if defined(__GLIBC__)
    if (warm) {
        // Without mmap, large buffers come from the heap, and a trim threshold of -1 stops free
        // from shrinking it.
        mallopt(M_MMAP_MAX, 0);
        mallopt(M_TRIM_THRESHOLD, -1);
    }
#else
    (void)warm;
#endif
}

} // namespace shatterwick::bench
