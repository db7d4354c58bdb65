#include "native_close.h"

#include "support/program_beside_tests.h"

#include <QGuiApplication>
#include <QWidget>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdint>
#include <string>

namespace shatterwick::testing_support {

// The helper program post_close.exe, started beforehand: starting a process takes longer than the
// moment the close is meant for.
struct NativeClose::Channel {
    PROCESS_INFORMATION process {};
    HANDLE to_helper { nullptr }; // A byte written here has the helper post the close.
};

NativeClose::NativeClose(QWidget* window)
{
    if (QGuiApplication::platformName() != "windows")
        return;
    SECURITY_ATTRIBUTES inherited { sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE };
    HANDLE helper_in = nullptr;
    HANDLE to_helper = nullptr;
    if (!CreatePipe(&helper_in, &to_helper, &inherited, 0))
        return;
    SetHandleInformation(to_helper, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = helper_in;
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::wstring const program = program_beside_tests(L"post_close.exe");
    std::wstring command = L"\"" + program + L"\" " + std::to_wstring(static_cast<std::uintptr_t>(window->winId()));
    PROCESS_INFORMATION process {};
    bool const started = CreateProcessW(
        program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    CloseHandle(helper_in);
    if (!started) {
        CloseHandle(to_helper);
        return;
    }
    channel = std::make_unique<Channel>();
    channel->process = process;
    channel->to_helper = to_helper;
}

NativeClose::~NativeClose()
{
    if (!channel)
        return;
    // Without its byte the helper ends without posting anything.
    CloseHandle(channel->to_helper);
    WaitForSingleObject(channel->process.hProcess, 10000);
    CloseHandle(channel->process.hProcess);
    CloseHandle(channel->process.hThread);
}

void NativeClose::send()
{
    DWORD written = 0;
    WriteFile(channel->to_helper, "c", 1, &written, nullptr);
    // Once the helper has ended, the message waits in the window's queue.
    WaitForSingleObject(channel->process.hProcess, 10000);
}

} // namespace shatterwick::testing_support
