#pragma once

// How long a Destroy run goes without telling its progress: the window answers the system only
// then, so this is the longest it could fail to answer. Measured from the start of the run to the
// first word, between words, and from the last word to the end.

#include "group_file/destroy_group_file.h"

#include <algorithm>
#include <chrono>

namespace shatterwick::bench {

class LongestSilence final : public DestroyProgress {
public:
    bool report_progress(std::uint64_t, std::uint64_t) override
    {
        heard();
        return true;
    }

    // Ends the measurement; the longest silence in milliseconds.
    double milliseconds()
    {
        heard();
        return std::chrono::duration<double, std::milli>(longest).count();
    }

private:
    void heard()
    {
        auto const now = std::chrono::steady_clock::now();
        longest = std::max(longest, now - last);
        last = now;
    }

    std::chrono::steady_clock::time_point last { std::chrono::steady_clock::now() };
    std::chrono::steady_clock::duration longest {};
};

} // namespace shatterwick::bench
