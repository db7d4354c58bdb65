/*
 * Starts a helper process over two anonymous pipes and waits in the constructor for its one-line
 * answer, so holding() is settled once the constructor returns. The destructor closes the helper's
 * input, which ends its wait, and only then waits for the process itself.
 */
#include "support/file_holder.h"

#include "support/program_beside_tests.h"

#include <string>

namespace shatterwick::testing_support {

FileHolder::FileHolder(QString const& path, int milliseconds)
{
    SECURITY_ATTRIBUTES inherited { sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE };
    HANDLE helper_in = nullptr;
    HANDLE helper_out = nullptr;
    HANDLE from_helper = nullptr;
    if (!CreatePipe(&helper_in, &to_helper, &inherited, 0))
        return;
    if (!CreatePipe(&from_helper, &helper_out, &inherited, 0)) {
        CloseHandle(helper_in);
        return;
    }
    // Both pipes were made inheritable. The ends kept here must not be, or the helper would
    // inherit a write end of its own input and never see that input end.
    SetHandleInformation(to_helper, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(from_helper, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = helper_in;
    startup.hStdOutput = helper_out;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::wstring const program = program_beside_tests(L"hold_file.exe");
    std::wstring command = L"\"" + program + L"\" \"" + path.toStdWString() + L"\"";
    if (milliseconds > 0)
        command += L" " + std::to_wstring(milliseconds);
    bool const started = CreateProcessW(
        program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    // The helper has its own copies by now. Were helper_out still open here, the read below would
    // not return if the helper ended without writing.
    CloseHandle(helper_in);
    CloseHandle(helper_out);
    if (started) {
        // The helper writes one line once it holds the file, or ends without a word.
        char answer[8] {};
        DWORD got = 0;
        is_holding = ReadFile(from_helper, answer, 5, &got, nullptr) && std::string(answer, got) == "held\n";
    }
    CloseHandle(from_helper);
}

FileHolder::~FileHolder()
{
    if (to_helper)
        CloseHandle(to_helper);
    if (process.hProcess) {
        // Gives the helper up to ten seconds to end, as its file is released no later than that.
        WaitForSingleObject(process.hProcess, 10000);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
}

} // namespace shatterwick::testing_support
