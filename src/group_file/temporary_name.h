#pragma once

// The name a save writes its file under until the rename, the same on every platform.

#include <QString>

namespace shatterwick {

// "NAME.XXXXXX" beside `target` (six random letters and digits), which a user recognises should a
// power cut leave it behind. Where that would be longer than a file name may be, or the system
// has said so (`too_long`), "shatterwick.XXXXXX" in the same folder instead.
[[nodiscard]] QString temporary_name(QString const& target, bool too_long = false);

} // namespace shatterwick
