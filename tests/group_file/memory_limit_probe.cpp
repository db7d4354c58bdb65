// Runs one Destroy on a given file in a process whose address space is limited to what it uses
// after start-up plus a given headroom, and prints how the run ended.
// Usage: memory_limit_probe FILE HEADROOM_MIB

#include "group_file/destroy_group_file.h"

#include <QString>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

// The size of the address space now, from /proc/self/statm (in pages).
rlim_t address_space_in_use()
{
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    statm >> pages;
    return static_cast<rlim_t>(pages) * 4096;
}

char const* outcome_name(shatterwick::DestroyOutcome outcome)
{
    using shatterwick::DestroyOutcome;
    struct Named {
        DestroyOutcome outcome;
        char const* name;
    };
    constexpr Named names[] = {
        { DestroyOutcome::read_failed, "read failed" },
        { DestroyOutcome::save_failed, "save failed" },
        { DestroyOutcome::created, "created" },
        { DestroyOutcome::cancelled, "cancelled" },
    };
    for (auto const& named : names) {
        if (named.outcome == outcome)
            return named.name;
    }
    return "?";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    QString const chosen = QString::fromLocal8Bit(argv[1]);
    rlimit const limit { address_space_in_use() + std::strtoul(argv[2], nullptr, 10) * 1024 * 1024, RLIM_INFINITY };
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        return 3;
    auto const outcome = shatterwick::destroy_group_file(chosen, 100);
    std::printf("%s\nstill running\n", outcome_name(outcome));
    return 0;
}
