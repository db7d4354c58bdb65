#pragma once

// A Cancel late in a Destroy run: stops the run once its save is nine tenths through, when the
// most is written, and notes when, so that a benchmark can time how soon the run then ends (the
// goal: half a second).

#include "group_file/destroy_group_file.h"

#include <chrono>
#include <cstdint>

namespace shatterwick::bench {

class LateCancel final : public DestroyProgress {
public:
    bool report_progress(std::uint64_t done, std::uint64_t total) override
    {
        if (done * 10 < total * 9)
            return true;
        // The run may tell its progress after the stop too, as it frees what it wrote: the stop is
        // the first refusal.
        if (!refused) {
            stopped = std::chrono::steady_clock::now();
            refused = true;
        }
        return false;
    }

    // Ends the measurement: the milliseconds from the stop to now.
    [[nodiscard]] double milliseconds_since_the_stop() const
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stopped).count();
    }

private:
    std::chrono::steady_clock::time_point stopped { std::chrono::steady_clock::now() };
    bool refused { false };
};

} // namespace shatterwick::bench
