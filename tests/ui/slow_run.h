#pragma once

// What the tests of a long Destroy share: a group file large enough to take its time, and a
// progress that makes the real run wait between its reports, as a slow disk would.

#include "group_file/destroy_group_file.h"

#include <QThread>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace shatterwick::testing_support {

// A group file of marked blocks, of about `megabytes`.
inline std::string marked_blocks(std::size_t megabytes)
{
    std::string text;
    while (text.size() < (megabytes << 20))
        text += "Block\n{\n  DamageThreshold = 1;\n  DeleteAfterDeath = 1;\n}\n";
    return text;
}

// Passes the real run's progress on, first waiting as a slow disk or a network folder would make
// the run wait, and looking at the window each time.
class SlowProgress final : public DestroyProgress {
public:
    SlowProgress(DestroyProgress& real, int milliseconds, std::function<void()> look)
        : next(real)
        , wait(milliseconds)
        , look_at_window(std::move(look))
    {
    }

    bool report_progress(std::uint64_t done, std::uint64_t total) override
    {
        QThread::msleep(static_cast<unsigned long>(wait));
        look_at_window();
        return next.report_progress(done, total);
    }

private:
    DestroyProgress& next;
    int wait;
    std::function<void()> look_at_window;
};

} // namespace shatterwick::testing_support
