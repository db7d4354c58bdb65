#pragma once

// Every name in a folder, listed apart from the code under test, so that a test sees what a save
// left behind (one back-end per platform).

#include <QString>
#include <QStringList>

namespace shatterwick::testing_support {

// Every name in `folder` but "." and "..", in the order of their letters, case aside. On POSIX as
// the kernel lists them, each byte one character, so that a name that is not text in the locale is
// listed too (some versions of the toolkit leave it out, and with it a link that leads to it).
QStringList folder_entries(QString const& folder);

} // namespace shatterwick::testing_support
