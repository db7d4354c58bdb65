#pragma once

// Sends standard output to a temporary file for the life of the object, so that a test can read
// what the program printed so far at any moment, as a reader of the real stream would. What was
// caught goes on to the real standard output at the end.

#include <cstdio>
#include <string>

namespace shatterwick::testing_support {

class StdoutCapture {
public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(StdoutCapture const&) = delete;
    StdoutCapture& operator=(StdoutCapture const&) = delete;

    // Everything written to standard output since the capture began.
    std::string text() const;

private:
    int saved_stdout { -1 };
    std::FILE* capture { nullptr }; // An unnamed temporary file, removed when closed.
};

} // namespace shatterwick::testing_support
