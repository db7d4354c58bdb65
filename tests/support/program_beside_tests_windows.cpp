/*
 * Takes the running program's own path from Windows and puts the wanted file name in place of the
 * last part.
 */
#include "support/program_beside_tests.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace shatterwick::testing_support {

std::wstring program_beside_tests(std::wstring const& file_name)
{
    wchar_t own[MAX_PATH];
    DWORD const length = GetModuleFileNameW(nullptr, own, MAX_PATH);
    std::wstring const folder(own, length);
    // The + 1 keeps the separator: C:\t\a.exe gives C:\t\hold_file.exe.
    return folder.substr(0, folder.find_last_of(L"\\/") + 1) + file_name;
}

} // namespace shatterwick::testing_support
