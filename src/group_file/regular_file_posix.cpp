#include "group_file/regular_file.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shatterwick {

RegularFile::RegularFile(QString const& path)
{
    // Without O_NONBLOCK the open of a FIFO waits for a writer; a regular file reads as it would
    // without it, once the flag is taken off again.
    int const descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return;
    struct stat status {};
    int const flags = ::fcntl(descriptor, F_GETFL);
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0
        || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(descriptor);
        return;
    }
    handle = descriptor;
    file_size = static_cast<std::uint64_t>(status.st_size);
}

RegularFile::~RegularFile()
{
    close();
}

std::int64_t RegularFile::read(char* data, std::size_t size)
{
    while (is_open()) {
        ssize_t const got = ::read(static_cast<int>(handle), data, size);
        if (got >= 0 || errno != EINTR)
            return got;
    }
    return -1;
}

bool RegularFile::close()
{
    if (!is_open())
        return true;
    int const descriptor = static_cast<int>(handle);
    handle = closed;
    // A close interrupted by a signal has still closed the file.
    return ::close(descriptor) == 0 || errno == EINTR;
}

} // namespace shatterwick
