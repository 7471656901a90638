// The main window's menus and controls written straight against Win32, in
// one function, with the program's manifest (common controls 6, DPI
// awareness) linked in: what this interface costs on Windows before any code
// of the program's own. Geometry at 96 dots per inch.
#include <windows.h>

namespace {

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Ends the message loop when the window goes.
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    // Draws the three separator lines again on each repaint, since Windows does not keep them.
    // BeginPaint also validates the update region; returning without it would bring WM_PAINT back
    // endlessly.
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        MoveToEx(dc, 176, 0, nullptr);
        // The end lies below the 335-pixel client area, so the line is clipped at the bottom edge.
        LineTo(dc, 176, 400);
        MoveToEx(dc, 176, 272, nullptr);
        LineTo(dc, 504, 272);
        MoveToEx(dc, 0, 0, nullptr);
        LineTo(dc, 504, 0);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show)
{
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = window_proc;
    window_class.hInstance = instance;
    window_class.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window_class.lpszClassName = L"Win32Form1Floor";
    RegisterClassW(&window_class);

    // Each popup belongs to the bar once appended, and the bar to the window once passed to
    // CreateWindowExW, so destroying the window frees all three.
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, 1, L"E&xit");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), L"&File");
    HMENU help = CreatePopupMenu();
    AppendMenuW(help, MF_STRING, 2, L"A&bout");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"&Help");

    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    RECT frame{0, 0, 505, 335};
    // Grows the wanted client area to the outer window size; TRUE adds room for a one-line menu
    // bar. The left and top edges go negative, so the size must be taken as a difference: with
    // 3-pixel borders, -3 to 508 gives a width of 511.
    AdjustWindowRectEx(&frame, style, TRUE, WS_EX_CONTROLPARENT);
    // Created without WS_VISIBLE, so it stays hidden while it is filled and centred.
    HWND window = CreateWindowExW(WS_EX_CONTROLPARENT, L"Win32Form1Floor", L"Win32 main window floor", style,
                                  CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                                  nullptr, bar, instance, nullptr);

    NONCLIENTMETRICSW metrics{};
    // Windows uses cbSize to tell which layout of the structure the caller has, so it must be set
    // before the call.
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);

    // Creates a visible child and gives it the message font, as a control otherwise starts with
    // the old system font. The handle is returned so that a caller can fill or disable the
    // control.
    auto control = [&](const wchar_t* kind, const wchar_t* text, DWORD extra, DWORD ex, int x, int y, int w, int h) {
        HWND child = CreateWindowExW(ex, kind, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | extra, x, y, w, h, window,
                                     nullptr, instance, nullptr);
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        return child;
    };
    HWND list = control(L"LISTBOX", L"", LBS_NOTIFY | WS_VSCROLL, WS_EX_CLIENTEDGE, 8, 8, 161, 225);
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Error. Not connected."));
    control(L"BUTTON", L"Dial", BS_PUSHBUTTON, 0, 8, 240, 65, 25);
    EnableWindow(control(L"BUTTON", L"Hang Up", BS_PUSHBUTTON, 0, 104, 240, 65, 25), FALSE);
    control(L"BUTTON", L"Add To Friends", BS_PUSHBUTTON, 0, 8, 272, 161, 25);
    control(L"STATIC", L"", SS_SUNKEN, WS_EX_CLIENTEDGE, 184, 8, 313, 225);
    control(L"BUTTON", L"Connect", BS_PUSHBUTTON, 0, 184, 240, 65, 25);
    EnableWindow(control(L"BUTTON", L"Disconnect", BS_PUSHBUTTON, 0, 256, 240, 65, 25), FALSE);
    control(L"BUTTON", L"Listen", BS_PUSHBUTTON, 0, 432, 240, 65, 25);
    control(L"BUTTON", L"Speak", BS_PUSHBUTTON, 0, 360, 240, 65, 25);
    control(L"BUTTON", L"Ignore", BS_PUSHBUTTON, 0, 8, 304, 65, 25);
    control(L"BUTTON", L"UnIgnore", BS_PUSHBUTTON, 0, 104, 304, 65, 25);
    // For a drop-down box the height includes the opened list, so 200 is the room for both; the
    // closed field takes its height from the font.
    HWND combo = control(L"COMBOBOX", L"", CBS_DROPDOWN | WS_VSCROLL, 0, 184, 280, 169, 200);
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"conference1.example.net"));
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"conference2.example.org"));
    // Sets the edit field only; Server does not become an entry of the list.
    SetWindowTextW(combo, L"Server");
    control(L"BUTTON", L"Connect", BS_PUSHBUTTON, 0, 360, 280, 65, 25);
    EnableWindow(control(L"BUTTON", L"Disconnect", BS_PUSHBUTTON, 0, 432, 280, 65, 25), FALSE);

    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT placed{};
    // The outer rectangle, frame and menu included, is what has to be centred. A work area 1920
    // wide and a window 511 wide give x = (1920 - 511) / 2 = 704, rounded down.
    GetWindowRect(window, &placed);
    // SWP_NOSIZE makes the two zero sizes ignored, and SWP_NOZORDER the null window.
    SetWindowPos(window, nullptr, (work.right - work.left - (placed.right - placed.left)) / 2,
                 (work.bottom - work.top - (placed.bottom - placed.top)) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(window, show);
    // Follows ShowWindow, because activation would otherwise give the focus to the main window
    // itself.
    SetFocus(list);
    UpdateWindow(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Handles Tab, arrow keys and the like between the controls. A message it has processed
        // must not be translated or dispatched again, hence the continue.
        if (IsDialogMessageW(window, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
