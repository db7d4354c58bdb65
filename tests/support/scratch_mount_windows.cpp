// Windows has neither tmpfs nor the immutable attribute: the tests that need them skip there.

#include "support/scratch_mount.h"

namespace shatterwick::testing_support {

ScratchMount::ScratchMount(QString mount_folder, long, Names)
    : folder(std::move(mount_folder))
{
}

ScratchMount::~ScratchMount() = default;

bool ScratchMount::make_read_only()
{
    return false;
}

bool set_immutable(QString const&, bool)
{
    return false;
}

} // namespace shatterwick::testing_support
