#include "support/unprivileged_run.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <grp.h>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace shatterwick::testing_support {

namespace {

constexpr uid_t nobody = 65534;
constexpr gid_t nogroup = 65534;
constexpr int could_not_become_nobody = 255;
constexpr int step_threw = 254;

// Lets every user through a folder while it lives, and then gives the folder its own mode back,
// however the run ended: a test that fails leaves the folders above it as it found them.
class PassageForEveryone {
public:
    explicit PassageForEveryone(QString const& folder)
        : path(QFile::encodeName(folder))
    {
        struct stat status {};
        if (::stat(path.constData(), &status) != 0 || (status.st_mode & S_IXOTH) != 0)
            return;
        if (::chmod(path.constData(), status.st_mode | S_IXOTH) == 0)
            mode = status.st_mode & 07777;
    }
    ~PassageForEveryone()
    {
        if (mode && ::chmod(path.constData(), *mode) != 0)
            std::perror("chmod");
    }
    PassageForEveryone(PassageForEveryone const&) = delete;
    PassageForEveryone& operator=(PassageForEveryone const&) = delete;

private:
    QByteArray path;
    std::optional<mode_t> mode; // The mode to give back; none where nothing was changed.
};

} // namespace

void give_to_nobody(QString const& path)
{
    if (::lchown(QFile::encodeName(path).constData(), nobody, nogroup) != 0)
        std::perror("lchown");
}

int run_unprivileged(QString const& folder, std::function<int()> const& step)
{
    if (::geteuid() != 0)
        return step();
    give_to_nobody(folder);
    QDirIterator files(
        folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (files.hasNext())
        give_to_nobody(files.next());
    PassageForEveryone const above(QFileInfo(folder).absolutePath());
    return run_as_nobody(step);
}

int run_as_nobody(std::function<int()> const& step)
{
    if (::geteuid() != 0)
        return step();
    pid_t const child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(nogroup) != 0 || ::setuid(nobody) != 0)
            ::_exit(could_not_become_nobody);
        // The child ends here whatever the step does: it never runs on into the rest of the tests.
        int code = step_threw;
        try {
            code = step() & 0xFF;
        } catch (...) {
        }
        ::_exit(code);
    }
    int status_code = 0;
    if (::waitpid(child, &status_code, 0) != child || !WIFEXITED(status_code))
        return -1;
    return WEXITSTATUS(status_code);
}

} // namespace shatterwick::testing_support
