#include "peak_memory.h"

#include <fstream>
#include <string>

namespace shatterwick::bench {

namespace {

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"), or 0 if it cannot be read.
std::size_t status_field(std::string const& name)
{
    std::ifstream status("/proc/self/status");
    std::string key;
    std::size_t kilobytes = 0;
    while (status >> key) {
        if (key == name + ":" && status >> kilobytes)
            return kilobytes * 1024;
        status.ignore(4096, '\n');
    }
    return 0;
}

bool reset_high_water_mark()
{
    // Writing 5 to clear_refs resets VmHWM to the current resident size (Linux 4.0 and later).
    std::ofstream clear_refs("/proc/self/clear_refs");
    clear_refs << "5";
    clear_refs.flush();
    return static_cast<bool>(clear_refs);
}

} // namespace

std::size_t peak_memory_added_by(std::function<void()> const& call)
{
    if (!reset_high_water_mark()) {
        call();
        return 0;
    }
    std::size_t const before = status_field("VmRSS");
    call();
    std::size_t const peak = status_field("VmHWM");
    return peak > before ? peak - before : 0;
}

} // namespace shatterwick::bench
