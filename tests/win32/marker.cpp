// Started by the launcher tests: leaves "<its own path>.ran" holding how it
// was started (command line, show flags), then ends.
#include <string>
#include <windows.h>

int main()
{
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
