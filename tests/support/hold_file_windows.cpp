// Opens the file named by its argument without sharing it with anyone, says "held" on standard
// output, and keeps the file open until its standard input ends, or for MILLISECONDS if given.
// Usage: hold_file PATH [MILLISECONDS]

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2 && argc != 3)
        return 2;
    HANDLE const file = CreateFileW(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    DWORD count = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "held\n", 5, &count, nullptr);
    if (argc == 3) {
        Sleep(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
    } else {
        char ignored[64];
        while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), ignored, sizeof ignored, &count, nullptr) && count > 0) { }
    }
    CloseHandle(file);
    return 0;
}
