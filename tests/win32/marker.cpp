// Started by the launcher tests: leaves "<its own path>.ran" holding how it
// was started (command line, show flags), then ends. Started with
// "--load NAME" last, it first loads the library NAME by its bare name, as a
// program that does not limit its search would.
#include <cwchar>
#include <string>
#include <windows.h>

int main()
{
    constexpr wchar_t load_option[] = L" --load ";
    if (const wchar_t* load = std::wcsstr(GetCommandLineW(), load_option))
        LoadLibraryW(load + std::wcslen(load_option));
    wchar_t own_path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, own_path, MAX_PATH);
    if (length == 0 || length == MAX_PATH)
        return 1;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);

    const std::wstring report = std::wstring(GetCommandLineW()) + L"\n" +
                                std::to_wstring(startup.dwFlags & STARTF_USESHOWWINDOW ? 1 : 0) + L" " +
                                std::to_wstring(startup.wShowWindow) + L"\n";
    const std::wstring marker = std::wstring(own_path, length) + L".ran";
    HANDLE file = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    DWORD written = 0;
    WriteFile(file, report.data(), static_cast<DWORD>(report.size() * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
    return 0;
}
