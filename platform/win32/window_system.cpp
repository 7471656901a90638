// The window-system service: per-monitor DPI awareness, windows from
// layouts, and what the test driver may look up in them.
#include <memory>

#include "platform/win32/com.h"
#include "platform/win32/test_hooks.h"
#include "platform/win32/window_internal.h"

namespace platform::win32 {

WindowSystem::WindowSystem()
{
    // This comes before any window exists, because a window keeps the DPI awareness it was created
    // with.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    register_window_class();
}

WindowSystem::~WindowSystem()
{
    com::end();
}

std::unique_ptr<platform::Window> WindowSystem::create_window(const platform::Layout& layout)
{
    return std::make_unique<Win32Window>(layout);
}

HWND find_control(HWND window, std::string_view name)
{
    auto* self = window_of(window);
    const auto* placed = self ? self->control_by_name(name) : nullptr;
    // Null stands both for a handle with no window object and for a name the layout lacks.
    return placed ? placed->hwnd : nullptr;
}

UINT find_menu_item(HWND window, std::string_view name)
{
    auto* self = window_of(window);
    return self ? self->menu_id(name) : 0;
}

std::string control_name(HWND control)
{
    // The object belongs to the top-level window, so the search climbs from the control to its
    // root first.
    auto* self = window_of(GetAncestor(control, GA_ROOT));
    const auto* placed = self ? self->control_by_hwnd(control) : nullptr;
    // The layout holds only a view of the name; the copy stays valid after the window is
    // destroyed.
    return placed ? std::string(placed->layout->name) : std::string();
}

std::string focus_name(HWND window)
{
    auto* self = window_of(window);
    return self ? control_name(self->focus_control()) : std::string();
}

}  // namespace platform::win32
