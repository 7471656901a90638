// What Wine says of its monitors to a plain per-monitor DPI aware program:
// one line a monitor, "monitor LEFT TOP RIGHT BOTTOM DPI FOUND", FOUND being
// 1 when MonitorFromPoint at the monitor's centre gives that monitor. The
// system tests ask it before they blame the program for a window on the
// wrong monitor.
#include <cstdio>
#include <windows.h>

#include <shellscalingapi.h>

namespace {

BOOL CALLBACK print_monitor(HMONITOR monitor, HDC, LPRECT rect, LPARAM)
{
    UINT dpi_x = 0, dpi_y = 0;
    if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y)))
        dpi_x = 0;
    const POINT centre{(rect->left + rect->right) / 2, (rect->top + rect->bottom) / 2};
    const bool found = MonitorFromPoint(centre, MONITOR_DEFAULTTONULL) == monitor;
    std::printf("monitor %ld %ld %ld %ld %u %d\n", rect->left, rect->top, rect->right, rect->bottom, dpi_x,
                found ? 1 : 0);
    return TRUE;
}

}  // namespace

int main()
{
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    EnumDisplayMonitors(nullptr, nullptr, print_monitor, 0);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
