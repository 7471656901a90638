// The Windows backend, on the Win32 API, one file per service:
// - WindowSystem (window_system.cpp): per-monitor DPI aware top-level windows
//   from layouts, made of
//   - window_classes.cpp: the window and picture box classes;
//   - pictures.cpp: the icon and the About picture from the resources, each
//     loaded once at a size and shared;
//   - picture_box.cpp: the picture box, with a sunken edge of its own that
//     grows with the DPI;
//   - window.cpp: the window, its menu bar and controls, each made once at
//     its place and size, centred; a window kept off the task bar is taken
//     off it through ITaskbarList, since it has no owner and a tool
//     window's caption would look different;
//   - window_layout.cpp: fonts, icons, sizes and places at the window's DPI,
//     twips through MulDiv, again on WM_DPICHANGED;
//   - window_messages.cpp: the message handler: clicks, menu items, the
//     default button's look, lines;
//   - accessible.cpp: the accessible names of controls without a caption,
//     through each control's own MSAA client object;
//   - message_box.cpp: MessageBoxW, owned by the active window, which gets
//     the activation and its focused control back when the box closes;
//   - event_loop.cpp: the message loop, keyboard through IsDialogMessage;
//   - com.cpp: COM for the task bar and accessibility, from ole32 loaded on
//     first use rather than imported;
//   window_internal.h is what these share;
// - Registry (registry.cpp): advapi32's RegOpenKeyExA, RegQueryValueExA and RegCloseKey;
// - ProcessStarter (process.cpp): CreateProcessW of an exact path, shown normal, not waited for;
// - FileTest (file_test.cpp): GetFileAttributesW of an exact path, ordinary files only;
// - widen, narrow (text.cpp): UTF-8 to UTF-16 and back.
// What the tests look up in the windows is in test_hooks.h, not here.
// Pictures come from the resources linked in with this library.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <memory>
#include <string>
#include <string_view>
#include <windows.h>

#include "platform/file_test.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/window_system.h"

namespace platform::win32 {

// Resource ids shared with pictures.rc.
inline constexpr int application_icon_id = 1;
inline constexpr int about_picture_id = 101;

// The window class of a picture box.
inline constexpr wchar_t picture_class[] = L"TalvanePicture";

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

class WindowSystem : public platform::WindowSystem {
public:
    WindowSystem();
    ~WindowSystem() override;

    std::unique_ptr<platform::Window> create_window(const platform::Layout& layout) override;
    void message_box(std::string_view caption, std::string_view text) override;
    int run() override;
    void quit() override;

    // Handles one queued message as run() does, keyboard navigation included.
    // False when none was waiting.
    bool dispatch_one();
    // True once quit() has been called, until run() returns.
    bool quit_requested() const { return quit_requested_; }

private:
    bool quit_requested_ = false;
    int exit_code_ = 0;
};

class Registry : public platform::Registry {
public:
    long open_key(std::int32_t root, const std::string& sub_key, std::uint32_t options, std::uint32_t access,
                  platform::RegistryKey& key) override;
    long query_value(platform::RegistryKey key, const std::string& name, std::uint32_t& type, std::uint8_t* data,
                     std::uint32_t& size) override;
    long close_key(platform::RegistryKey key) override;
};

class ProcessStarter : public platform::ProcessStarter {
public:
    bool start_program(const std::string& path) override;
};

class FileTest : public platform::FileTest {
public:
    bool file_exists(const std::string& path) override;
};

}  // namespace platform::win32
