/*
 * Runs the step in-process, so its full int result and exceptions reach the caller.
 */
#include "support/unprivileged_run.h"

namespace shatterwick::testing_support {

int run_unprivileged(QString const&, std::function<int()> const& step)
{
    return step();
}

} // namespace shatterwick::testing_support
