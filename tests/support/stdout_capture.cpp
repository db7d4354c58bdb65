#include "support/stdout_capture.h"

#include <cstdio>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace shatterwick::testing_support {

StdoutCapture::StdoutCapture()
{
    std::fflush(stdout);
    capture = std::tmpfile();
    saved_stdout = ::dup(::fileno(stdout));
    ::dup2(::fileno(capture), ::fileno(stdout));
}

StdoutCapture::~StdoutCapture()
{
    // Hands on what was caught, so that test failures reported meanwhile still reach the log.
    std::string const caught = text();
    ::dup2(saved_stdout, ::fileno(stdout));
    std::fwrite(caught.data(), 1, caught.size(), stdout);
    std::fflush(stdout);
    ::close(saved_stdout);
    std::fclose(capture);
}

std::string StdoutCapture::text() const
{
    std::fflush(stdout);
    // Standard output shares the descriptor's position: reading to the end leaves it where the
    // next line is to be written.
    int const descriptor = ::fileno(capture);
    ::lseek(descriptor, 0, SEEK_SET);
    std::string result;
    char buffer[4096];
    while (true) {
        auto const count = ::read(descriptor, buffer, sizeof buffer);
        if (count <= 0)
            break;
        result.append(buffer, static_cast<std::size_t>(count));
    }
#if defined(_WIN32)
    // The C runtime writes text-mode line ends; the lines are what the tests compare.
    std::string lines;
    for (std::size_t i = 0; i < result.size(); ++i)
        if (!(result[i] == '\r' && i + 1 < result.size() && result[i + 1] == '\n'))
            lines += result[i];
    result = lines;
#endif
    return result;
}

} // namespace shatterwick::testing_support
