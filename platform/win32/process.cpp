#include "platform/win32/text_convert.h"
#include "platform/win32/win32_backend.h"

namespace platform::win32 {

bool ProcessStarter::start_program(const std::string& path)
{
    // The path comes from the A registry API, so it is in the system code page.
    if (path.empty() || path.find('\0') != std::string::npos || path.find('"') != std::string::npos)
        return false;
    const auto application = to_wide(path, CP_ACP);
    if (!application)
        return false;

    // The exact path names the program; the quoted copy is only its argv[0].
    std::wstring command_line = L"\"" + *application + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(application->c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started))
        return false;
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return true;
}

}  // namespace platform::win32
