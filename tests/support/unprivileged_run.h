#pragma once

// Runs a step as a user whom permission bits stop, so that "read-only" cases fail for real even
// when the tests run as root, who may write anything.

#include <QString>

#include <functional>

namespace shatterwick::testing_support {

// As root on POSIX: gives `folder` and everything in it to the user nobody, lets that user through
// the folder above while the step runs (its mode is given back after, however the step ended), and
// runs `step` as nobody in a child process; the step's result is the child's exit code (0 to 255;
// 254 if the step threw, 255 if the child could not become nobody), or -1 if the child could not
// run. As anyone else, and on Windows, where
// the read-only attribute binds every user: runs `step` here.
int run_unprivileged(QString const& folder, std::function<int()> const& step);

#if !defined(_WIN32)
// As root: runs `step` as nobody in a child process, with files owned as the caller left them;
// the result as above. As anyone else: runs `step` here.
int run_as_nobody(std::function<int()> const& step);
// Gives one file or folder, not what it holds, to nobody (links themselves, not what they reach).
void give_to_nobody(QString const& path);
#endif

} // namespace shatterwick::testing_support
