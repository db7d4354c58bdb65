#include "support/stdout_capture.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace shatterwick::testing_support {

StdoutCapture::StdoutCapture()
{
    std::fflush(stdout);
    char name[] = "/tmp/stdout_capture_XXXXXX";
    capture_file = ::mkstemp(name);
    ::unlink(name);
    saved_stdout = ::dup(STDOUT_FILENO);
    ::dup2(capture_file, STDOUT_FILENO);
}

StdoutCapture::~StdoutCapture()
{
    // Hands on what was caught, so that test failures reported meanwhile still reach the log.
    std::string const caught = text();
    ::dup2(saved_stdout, STDOUT_FILENO);
    std::fwrite(caught.data(), 1, caught.size(), stdout);
    std::fflush(stdout);
    ::close(saved_stdout);
    ::close(capture_file);
}

std::string StdoutCapture::text() const
{
    std::fflush(stdout);
    std::string result;
    char buffer[4096];
    for (off_t offset = 0;;) {
        ssize_t const count = ::pread(capture_file, buffer, sizeof buffer, offset);
        if (count <= 0)
            break;
        result.append(buffer, static_cast<std::size_t>(count));
        offset += count;
    }
    return result;
}

} // namespace shatterwick::testing_support
