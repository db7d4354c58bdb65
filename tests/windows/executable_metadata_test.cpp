// What Windows shows of the executable: the icon inside it and the version details of its
// properties, read the way Explorer reads them.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::wstring widen(char const* text)
{
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

// The test lies in build/windows-cross/tests/windows, the executable in build/windows-cross/src.
std::wstring executable_path()
{
    wchar_t own[MAX_PATH] {};
    GetModuleFileNameW(nullptr, own, MAX_PATH);
    std::wstring path(own);
    for (int up = 0; up < 3; ++up)
        path.resize(path.find_last_of(L'\\'));
    return path + L"\\src\\" + widen(SHATTERWICK_EXECUTABLE_NAME);
}

} // namespace

TEST(ExecutableMetadata, CarriesTheIconInEverySize)
{
    HMODULE const module = LoadLibraryExW(executable_path().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14)), nullptr); // RT_GROUP_ICON
    for (int size : { 16, 32, 48, 256 }) {
        SCOPED_TRACE(size);
        HANDLE const icon = LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, 0);
        EXPECT_NE(icon, nullptr);
        if (icon)
            DestroyIcon(static_cast<HICON>(icon));
    }
    FreeLibrary(module);
}

TEST(ExecutableMetadata, NamesTheProductAndItsVersion)
{
    std::wstring const path = executable_path();
    DWORD const size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));

    auto value = [&](wchar_t const* name) {
        wchar_t* text = nullptr;
        UINT length = 0;
        std::wstring const key = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
        if (!VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&text), &length) || !text)
            return std::wstring();
        return std::wstring(text);
    };
    EXPECT_EQ(value(L"ProductName"), L"Shatterwick");
    EXPECT_EQ(value(L"ProductVersion"), widen(SHATTERWICK_VERSION));
    EXPECT_EQ(value(L"FileVersion"), widen(SHATTERWICK_VERSION));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(2, 1)); // 1.2
    EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(0, 0)); // .0.0
}

// Without a manifest Windows takes the program for one from before Windows 10: no long paths, the
// old common controls in the system's dialogs, and DPI awareness only once Qt has started.
TEST(ExecutableMetadata, CarriesAManifestForTheWindowsOfToday)
{
    HMODULE const module = LoadLibraryExW(executable_path().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    HRSRC const resource = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)); // RT_MANIFEST
    ASSERT_NE(resource, nullptr);
    auto const* bytes = static_cast<char const*>(LockResource(LoadResource(module, resource)));
    std::string const manifest(bytes, SizeofResource(module, resource));
    FreeLibrary(module);
    for (char const* part : { "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>", // Windows 10 and 11
             "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"", "level=\"asInvoker\"",
             ">true</longPathAware>", ">PerMonitorV2</dpiAwareness>" }) {
        SCOPED_TRACE(part);
        EXPECT_NE(manifest.find(part), std::string::npos);
    }
}
