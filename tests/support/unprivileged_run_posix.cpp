#include "support/unprivileged_run.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace shatterwick::testing_support {

namespace {

constexpr uid_t nobody = 65534;
constexpr gid_t nogroup = 65534;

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
    QByteArray const above = QFile::encodeName(QFileInfo(folder).absolutePath());
    struct stat status {};
    if (::stat(above.constData(), &status) == 0)
        ::chmod(above.constData(), status.st_mode | S_IXOTH);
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
            ::_exit(255);
        ::_exit(step() & 0xFF);
    }
    int status_code = 0;
    if (::waitpid(child, &status_code, 0) != child || !WIFEXITED(status_code))
        return -1;
    return WEXITSTATUS(status_code);
}

} // namespace shatterwick::testing_support
