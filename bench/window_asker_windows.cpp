/*
 * Times a window's answers from a second process: WindowAsker starts this same executable again,
 * and its ask step runs ask_window. The figure comes back through a file that is written only once
 * the window is gone. The window must therefore be destroyed before longest_wait_ms is called.
 */
#include "window_asker_windows.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

namespace shatterwick::bench {

int ask_window(HWND window, QString const& result_file)
{
    double longest_ms = 0;
    while (IsWindow(window)) {
        auto const sent = std::chrono::steady_clock::now();
        DWORD_PTR answer = 0;
        LRESULT const answered = SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &answer);
        double const waited
            = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count();
        // A zero while the window still exists is kept, so a timed-out question counts as about
        // 30000 ms.
        if (answered == 0 && !IsWindow(window))
            break; // Gone while the question waited: its wait says nothing.
        longest_ms = std::max(longest_ms, waited);
        Sleep(50);
    }
    QFile file(result_file);
    std::string const text = std::to_string(longest_ms);
    return file.open(QIODevice::WriteOnly) && file.write(text.data(), static_cast<qint64>(text.size())) > 0 ? 0 : 1;
}

WindowAsker::WindowAsker(HWND window, QString file)
    : result_file(std::move(file))
{
    // A figure left by an earlier run must not be read as this one's.
    QFile::remove(result_file);
    wchar_t program[MAX_PATH] {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    // The handle travels as decimal digits, which main reads back in base 10.
    std::wstring command = L"\"" + std::wstring(program) + L"\" ask "
        + std::to_wstring(reinterpret_cast<std::uintptr_t>(window)) + L" \""
        + QString(result_file).replace('/', '\\').toStdWString() + L"\"";
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started {};
    // CreateProcessW may write into its command line, hence the mutable buffer.
    if (!CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return;
    CloseHandle(started.hThread);
    asking = started.hProcess;
}

WindowAsker::~WindowAsker()
{
    if (asking)
        CloseHandle(asking);
}

std::optional<double> WindowAsker::longest_wait_ms()
{
    // A process still running after 30 seconds gives no figure.
    if (!asking || WaitForSingleObject(asking, 30000) != WAIT_OBJECT_0)
        return std::nullopt;
    QFile result(result_file);
    if (!result.open(QIODevice::ReadOnly))
        return std::nullopt;
    return result.readAll().toDouble();
}

} // namespace shatterwick::bench
