// The open-file dialog of the Windows build is the system's own, drawn by the windows platform
// plugin. The program gives it no title, so it must show the system's default title, not an
// empty one. Runs under Wine on the test run's X display.

#include "ui/platform_dialogs.h"

#include <QApplication>
#include <QString>

#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <string>
#include <thread>

namespace {

struct DialogSearch {
    DWORD process;
    HWND found { nullptr };
};

// A visible dialog-class window of this process: the file dialog, which is the only one.
BOOL CALLBACK find_dialog(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<DialogSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t class_name[64] {};
    GetClassNameW(window, class_name, 64);
    if (owner == search->process && IsWindowVisible(window) && std::wstring(class_name) == L"#32770") {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

TEST(NativeFileDialog, ShowsTheSystemsDefaultTitle)
{
    // The dialog runs its own message loop on this thread; a second one reads its title, then
    // cancels it as the user would.
    std::wstring title;
    bool seen = false;
    std::thread watcher([&] {
        for (int attempt = 0; attempt < 600 && !seen; ++attempt) {
            DialogSearch search { GetCurrentProcessId() };
            EnumWindows(find_dialog, reinterpret_cast<LPARAM>(&search));
            if (search.found) {
                wchar_t text[256] {};
                GetWindowTextW(search.found, text, 256);
                title = text;
                seen = true;
                PostMessageW(search.found, WM_COMMAND, IDCANCEL, 0);
            }
            Sleep(100);
        }
    });
    QString const chosen = shatterwick::qt_dialogs().choose_file(nullptr);
    watcher.join();

    ASSERT_TRUE(seen) << "no file dialog appeared";
    EXPECT_TRUE(chosen.isEmpty());
    // The system's default is its own word, in the user's language ("Open" in English).
    EXPECT_FALSE(title.empty()) << "the dialog's title is empty";
    std::printf("the dialog's title: %s\n", QString::fromStdWString(title).toUtf8().constData());
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv); // The windows platform plugin: the system's dialogs.
    return RUN_ALL_TESTS();
}
