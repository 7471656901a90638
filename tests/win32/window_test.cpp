// What the Win32 window system makes of the layouts, seen through the
// windows' own styles and sizes: borders, boxes, control classes, DPI.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <span>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "about/form2_layout.h"
#include "main_window/form1_layout.h"
#include "platform/win32/test_hooks.h"
#include "platform/win32/win32_backend.h"
#include "tests/handler_names.h"
#include "tests/layout_pixels.h"
#include "tests/wcag.h"

// After windows.h, which the backend's header brings.
#include <uxtheme.h>
#include <vssym32.h>

namespace {

// With no parent given, the search covers top-level windows. The caption must match in full, so
// the tests can tell the main window from the About box.
HWND find_window(const wchar_t* caption)
{
    return FindWindowExW(nullptr, nullptr, L"TalvaneWindow", caption);
}

// A client rectangle starts at 0,0, so its right and bottom are its width and height.
SIZE client_size(HWND hwnd)
{
    RECT client;
    GetClientRect(hwnd, &client);
    return {client.right, client.bottom};
}

class WindowTest : public testing::Test {
protected:
    // googletest builds a new fixture for each test, so tests do not share a window system.
    // Windows kept in a test's local variables are released before it.
    platform::win32::WindowSystem windows;
};

TEST_F(WindowTest, MainWindowHasAFixedSingleBorderACloseBoxAndNoSizeBoxes)
{
    auto window = windows.create_window(form1_layout::layout);
    HWND hwnd = find_window(L"Talvane 5.01");
    ASSERT_NE(hwnd, nullptr);
    const auto style = GetWindowLongW(hwnd, GWL_STYLE);
    const auto ex_style = GetWindowLongW(hwnd, GWL_EXSTYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_FALSE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(ex_style & WS_EX_DLGMODALFRAME);
    EXPECT_FALSE(ex_style & WS_EX_TOOLWINDOW);
    EXPECT_NE(GetMenu(hwnd), nullptr);
    // Under the default handling, WM_GETICON reports the icon set on the window itself and gives 0
    // for one that comes just from the window class.
    EXPECT_NE(reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0)), nullptr);
    const SIZE size = client_size(hwnd);
    EXPECT_EQ(size.cx, 505);
    EXPECT_EQ(size.cy, 335);
}

// A name of no button or menu item of the layout is the program's mistake,
// told as the window is made, not a click that would do nothing.
TEST_F(WindowTest, AHandlerNameTheLayoutLacksIsRefused)
{
    handler_names::expect_refused_where_the_layout_lacks_them(windows);
}

TEST_F(WindowTest, AboutBoxHasADialogFrameWithoutAnOwnerOrAToolCaption)
{
    auto window = windows.create_window(form2_layout::layout);
    HWND hwnd = find_window(L"About Talvane 5.01");
    ASSERT_NE(hwnd, nullptr);
    const auto style = GetWindowLongW(hwnd, GWL_STYLE);
    const auto ex_style = GetWindowLongW(hwnd, GWL_EXSTYLE);
    EXPECT_TRUE(ex_style & WS_EX_DLGMODALFRAME);
    EXPECT_FALSE(ex_style & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(ex_style & WS_EX_APPWINDOW);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    EXPECT_TRUE(style & WS_SYSMENU);
    // An owned window stays above its owner; without one, the main window can be brought in front
    // of the box.
    EXPECT_EQ(GetWindow(hwnd, GW_OWNER), nullptr);
    EXPECT_EQ(GetMenu(hwnd), nullptr);
    const SIZE size = client_size(hwnd);
    // The size at 96 DPI. ADpiChangeLaysTheWindowOutAgainInPixelsOfTheNewDpi starts from the same
    // layout and expects one and a half times this at 144.
    EXPECT_EQ(size.cx, 382);
    EXPECT_EQ(size.cy, 237);
}

TEST_F(WindowTest, WindowsAreCentredOnTheWorkArea)
{
    auto window = windows.create_window(form1_layout::layout);
    HWND hwnd = find_window(L"Talvane 5.01");
    ASSERT_NE(hwnd, nullptr);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // The nearest monitor is taken, so there is one to ask even if the window lies off the screen.
    // GetMonitorInfoW needs cbSize filled in first.
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor));
    RECT rect;
    GetWindowRect(hwnd, &rect);
    const RECT& work = monitor.rcWork;
    // Compares the gap on one side with the gap on the other. An odd remainder cannot be split
    // evenly: 769 spare pixels leave 384 and 385, hence the tolerance of 1.
    EXPECT_LE(std::abs((rect.left - work.left) - (work.right - rect.right)), 1);
    EXPECT_LE(std::abs((rect.top - work.top) - (work.bottom - rect.bottom)), 1);
}

// Copies the rectangle, since the pointer belongs to the enumeration. Returning TRUE asks for the
// next monitor.
BOOL CALLBACK add_monitor(HMONITOR, HDC, LPRECT rect, LPARAM list)
{
    reinterpret_cast<std::vector<RECT>*>(list)->push_back(*rect);
    return TRUE;
}

// Gaps left and right, and above and below, within 1 px.
bool centred_on(HWND hwnd, const RECT& area)
{
    RECT rect;
    GetWindowRect(hwnd, &rect);
    // Equal gaps alone are not enough: a window reaching 10 pixels past both sides has gaps of -10
    // and -10. The tests against left and top rule that out.
    return std::abs((rect.left - area.left) - (area.right - rect.right)) <= 1 &&
           std::abs((rect.top - area.top) - (area.bottom - rect.bottom)) <= 1 && rect.left >= area.left &&
           rect.top >= area.top;
}

std::string text_of(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// On two 1280x1024 monitors side by side, with no window manager keeping
// part of either: the main window on the pointer's monitor, the About box
// on the main window's wherever the pointer is.
TEST_F(WindowTest, CentredOnTheMonitorTheUserWorksOn)
{
    std::vector<RECT> monitors;
    EnumDisplayMonitors(nullptr, nullptr, add_monitor, reinterpret_cast<LPARAM>(&monitors));
    const RECT left{0, 0, 1280, 1024}, right{1280, 0, 2560, 1024};
    auto same = [](const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; };
    // Takes exactly these two rectangles, in whichever order Windows lists them. Other sizes or
    // places would make the fixed points in the cases below meaningless.
    if (monitors.size() != 2 ||
        !std::any_of(monitors.begin(), monitors.end(), [&](auto& m) { return same(m, left); }) ||
        !std::any_of(monitors.begin(), monitors.end(), [&](auto& m) { return same(m, right); })) {
        // Where the script has made them, their absence is a failure.
        if (std::getenv("TALVANE_TWO_MONITORS"))
            FAIL() << "Wine sees " << monitors.size() << " monitors, not the two made for it";
        // Reached just when the variable is unset, since FAIL returns from the test.
        GTEST_SKIP() << "needs two 1280x1024 monitors side by side (tests/system/wine makes them on Xorg)";
    }

    // One round: where the pointer is when each window is created, whether the main window moves
    // in between, and the monitor on which each window should then be centred.
    struct Case {
        const char* what;
        POINT pointer_at_start;
        // Where the main window is moved before the About box opens, if at all.
        const POINT* main_moved_to;
        POINT pointer_for_about;
        RECT main_on, about_on;
    };
    const POINT to_first{100, 100}, to_second{1400, 100};
    // The first two cases send the pointer to the other monitor before the About box opens. The
    // last two leave it and move the main window instead. In the third, the main window starts on
    // the left, goes to 1400,100 on the right, and the box must follow it there although the
    // pointer is still at 300,500.
    const Case cases[] = {
        {"pointer on the second", {1900, 500}, nullptr, {300, 500}, right, right},
        {"pointer on the first", {300, 500}, nullptr, {1900, 500}, left, left},
        {"main window moved to the second", {300, 500}, &to_second, {300, 500}, left, right},
        {"main window moved to the first", {1900, 500}, &to_first, {1900, 500}, right, left},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The pointer has to be in place before the window is created: the position is checked
        // before show(), so it must be settled by then.
        ASSERT_TRUE(SetCursorPos(c.pointer_at_start.x, c.pointer_at_start.y));
        // Both windows are local to the round, because the next round looks them up by the same
        // captions.
        auto main = windows.create_window(form1_layout::layout);
        HWND main_hwnd = find_window(L"Talvane 5.01");
        ASSERT_NE(main_hwnd, nullptr);
        RECT rect;
        GetWindowRect(main_hwnd, &rect);
        EXPECT_TRUE(centred_on(main_hwnd, c.main_on)) << text_of(rect) << " on " << text_of(c.main_on);
        main->show();
        // SWP_NOSIZE makes Windows ignore the two zeros given as a size; the other flags keep the
        // window's place in the stacking order and the activation as they were.
        if (c.main_moved_to)
            SetWindowPos(main_hwnd, nullptr, c.main_moved_to->x, c.main_moved_to->y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ASSERT_TRUE(SetCursorPos(c.pointer_for_about.x, c.pointer_for_about.y));
        auto about = windows.create_window(form2_layout::layout);
        HWND about_hwnd = find_window(L"About Talvane 5.01");
        ASSERT_NE(about_hwnd, nullptr);
        GetWindowRect(about_hwnd, &rect);
        EXPECT_TRUE(centred_on(about_hwnd, c.about_on)) << text_of(rect) << " on " << text_of(c.about_on);
    }
}

TEST_F(WindowTest, ControlsHaveTheirWindowClassesAndStyles)
{
    auto main = windows.create_window(form1_layout::layout);
    auto about = windows.create_window(form2_layout::layout);
    HWND form1 = find_window(L"Talvane 5.01");
    HWND form2 = find_window(L"About Talvane 5.01");

    // The bits in `style_set` must all be on and those in `style_clear` all off; the styles named
    // in neither are left untested.
    struct Case {
        HWND window;
        const char* name;
        const wchar_t* window_class;
        LONG style_set, style_clear;
    };
    // BS_DEFPUSHBUTTON sits among the clear bits of the ordinary buttons, so that cmdOK alone of
    // the buttons listed is the default one. Command2 is the one expected to start disabled.
    const Case cases[] = {
        {form2, "cmdOK", L"Button", BS_DEFPUSHBUTTON | WS_TABSTOP, WS_DISABLED},
        {form2, "cmdSysInfo", L"Button", WS_TABSTOP, BS_DEFPUSHBUTTON | WS_DISABLED},
        {form2, "lblDescription", L"Static", SS_LEFT, WS_TABSTOP},
        {form2, "picIcon", platform::win32::picture_class, WS_TABSTOP, 0},
        {form1, "List1", L"ListBox", WS_TABSTOP | LBS_NOINTEGRALHEIGHT, 0},
        {form1, "Combo1", L"ComboBox", CBS_DROPDOWN | WS_TABSTOP, 0},
        {form1, "Command1", L"Button", WS_TABSTOP, BS_DEFPUSHBUTTON | WS_DISABLED},
        {form1, "Command2", L"Button", WS_DISABLED, BS_DEFPUSHBUTTON},
        {form1, "Picture1", platform::win32::picture_class, WS_TABSTOP, 0},
    };
    for (const auto& c : cases) {
        HWND control = platform::win32::find_control(c.window, c.name);
        ASSERT_NE(control, nullptr) << c.name;
        wchar_t class_name[64] = {};
        GetClassNameW(control, class_name, 64);
        EXPECT_STREQ(class_name, c.window_class) << c.name;
        const LONG style = GetWindowLongW(control, GWL_STYLE);
        // Compared with the whole mask, not with zero, so that one bit out of several is not
        // enough.
        EXPECT_EQ(style & c.style_set, c.style_set) << c.name;
        EXPECT_EQ(style & c.style_clear, 0) << c.name;
    }
    // The entries come with the layout, before anything else fills the controls. NoCaptionIsCut
    // relies on the list's first item being there.
    EXPECT_EQ(SendMessageW(platform::win32::find_control(form1, "Combo1"), CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageW(platform::win32::find_control(form1, "List1"), LB_GETCOUNT, 0, 0), 1);
}

TEST_F(WindowTest, ADpiChangeLaysTheWindowOutAgainInPixelsOfTheNewDpi)
{
    auto window = windows.create_window(form2_layout::layout);
    HWND hwnd = find_window(L"About Talvane 5.01");
    ASSERT_NE(hwnd, nullptr);
    RECT suggested;
    GetWindowRect(hwnd, &suggested);
    // The word pair carries the new DPI across and down. The suggested rectangle is the window's
    // present one, so a window that merely took it over would keep its old size and fail below.
    SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));

    // 382 by 237 at 96 DPI grows by 144/96: 573 exactly, and 355.5, rounded to 356.
    const SIZE size = client_size(hwnd);
    EXPECT_EQ(size.cx, 573);
    EXPECT_EQ(size.cy, 356);
    HWND ok = platform::win32::find_control(hwnd, "cmdOK");
    RECT rect;
    GetWindowRect(ok, &rect);
    // Turns screen coordinates into client ones. A RECT is passed as two points, its upper left
    // and lower right corners.
    MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&rect), 2);
    // 4245, 2625, 1260 and 345 twips at 144 DPI.
    EXPECT_EQ(rect.left, 425);
    // At 1440 twips to the inch, ten make a pixel at 144 DPI, and halves go up: 424.5 becomes 425,
    // 262.5 becomes 263 and 34.5 becomes 35.
    EXPECT_EQ(rect.top, 263);
    EXPECT_EQ(rect.right - rect.left, 126);
    EXPECT_EQ(rect.bottom - rect.top, 35);
}

// The client area as the window draws it, read back from a bitmap; with
// `whole`, the window with its edges.
class PrintedClient {
public:
    // Has the window paint into a memory bitmap, so it does not matter what covers it on the
    // screen. The pixels are a snapshot from the time of construction; later changes to the window
    // do not show in them.
    explicit PrintedClient(HWND hwnd, bool whole = false)
    {
        RECT client;
        GetClientRect(hwnd, &client);
        width_ = client.right;
        height_ = client.bottom;
        if (whole) {
            RECT window;
            GetWindowRect(hwnd, &window);
            width_ = window.right - window.left;
            height_ = window.bottom - window.top;
        }
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width_;
        // A negative height puts the top row first in memory. Together with 32-bit pixels, whose
        // rows need no padding, this lets at() find a pixel at y * width_ + x.
        info.bmiHeader.biHeight = -height_;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        dc_ = CreateCompatibleDC(nullptr);
        // Gives direct access to the pixels through `bits_`. If it fails the pointer stays null,
        // and at() answers CLR_INVALID.
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        old_ = SelectObject(dc_, bitmap_);
        // WM_PRINT can include the non-client area, where the edges are; coordinates then count
        // from the window's outer corner. With WM_PRINTCLIENT they count from the client area's
        // corner.
        if (whole)
            SendMessageW(hwnd, WM_PRINT, reinterpret_cast<WPARAM>(dc_), PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
        else
            SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc_), PRF_CLIENT | PRF_ERASEBKGND);
        // GDI may hold drawing back in a batch, so it is flushed before the bits are read
        // directly.
        GdiFlush();
    }
    ~PrintedClient()
    {
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    // A copy would release the same bitmap and device context a second time.
    PrintedClient(const PrintedClient&) = delete;
    PrintedClient& operator=(const PrintedClient&) = delete;

    // Outside the bitmap the answer is CLR_INVALID, which no RGB value equals. A check that a
    // neighbouring pixel differs from a line's colour therefore also holds at the window's edge.
    COLORREF at(int x, int y) const
    {
        if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_)
            return CLR_INVALID;
        // The bitmap keeps red in the third byte and blue in the lowest, while a COLORREF has them
        // the other way round: 0x00FF8000 here becomes 0x000080FF.
        const DWORD pixel = bits_[y * width_ + x];
        return RGB(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF);
    }

private:
    int width_ = 0, height_ = 0;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    // Points into memory owned by `bitmap_`, and is gone once that is deleted.
    DWORD* bits_ = nullptr;
};

TEST_F(WindowTest, LinesAreDrawnWithTheirColoursWidthsAndPlaces)
{
    auto main = windows.create_window(form1_layout::layout);
    auto about = windows.create_window(form2_layout::layout);
    // Named objects, not temporaries, because the cases below hold references to them.
    const PrintedClient form1(find_window(L"Talvane 5.01"));
    const PrintedClient form2(find_window(L"About Talvane 5.01"));
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const COLORREF line_default = GetSysColor(COLOR_WINDOWTEXT);
    // If the two colours were the same, the checks beside the lines could not tell line from
    // background.
    ASSERT_NE(face, line_default);

    struct Case {
        const char* what;
        const PrintedClient& window;
        int x, y;
        COLORREF colour;
    };
    // Pixels at 96 DPI, each line paired with points just off it, so a line too wide or a pixel
    // out of place fails. Row 334 is the last of the 335 in the main window. LinesAtTheSystemDpi
    // checks the lines at other DPIs.
    const Case cases[] = {
        // The main window's lines, in the default line colour, one pixel wide.
        {"vertical divider", form1, 176, 100, line_default},
        {"vertical divider, to the bottom edge", form1, 176, 334, line_default},
        {"beside the vertical divider", form1, 177, 100, face},
        {"row divider", form1, 300, 272, line_default},
        {"below the row divider", form1, 300, 273, face},
        {"row divider starts at the vertical one", form1, 170, 272, face},
        {"top edge", form1, 300, 0, line_default},
        {"under the top edge", form1, 300, 1, face},
        // The About box's separator: grey, then white two pixels wide.
        {"above the separator", form2, 100, 162, face},
        {"grey line", form2, 100, 163, RGB(128, 128, 128)},
        {"white line", form2, 100, 164, RGB(255, 255, 255)},
        {"white line, second pixel", form2, 100, 165, RGB(255, 255, 255)},
        {"below the separator", form2, 100, 166, face},
        {"left of the separator", form2, 5, 163, face},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.window.at(c.x, c.y), c.colour) << c.what << " at " << c.x << "," << c.y;
}

TEST_F(WindowTest, AboutPictureIsDrawnWithItsTransparentParts)
{
    auto about = windows.create_window(form2_layout::layout);
    HWND picture = platform::win32::find_control(find_window(L"About Talvane 5.01"), "picIcon");
    ASSERT_NE(picture, nullptr);
    // Prints the picture box itself, so 0,0 is the first pixel inside its edge.
    const PrintedClient printed(picture);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // Sorts the 32 by 32 pixels by whether they have the button face colour. A mask that was
    // ignored would tend to leave no background, and a picture not drawn would leave nothing else.
    int background = 0, drawn = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            (printed.at(x, y) == face ? background : drawn) += 1;
    EXPECT_GT(background, 0) << "the mask lets the background show through";
    EXPECT_GT(drawn, 0) << "the picture is drawn";
}

// --- Any DPI -------------------------------------------------------------------

// The tests also run with the prefix's DPI raised (LogPixels), which
// TALVANE_EXPECTED_DPI then names.
UINT expected_dpi()
{
    // atoi gives 0 for text that is not a number, so an unset, unreadable, zero or negative value
    // falls back to 96.
    const char* value = std::getenv("TALVANE_EXPECTED_DPI");
    const int dpi = value ? std::atoi(value) : 0;
    return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

// The outer size, with borders and caption, where client_size leaves them out.
SIZE window_size(HWND hwnd)
{
    RECT rect;
    GetWindowRect(hwnd, &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

// The column of the hand-worked tables for `dpi`.
int dpi_column(UINT dpi)
{
    // A negative column means the tables have no pixels for this DPI. ASSERT cannot be used in a
    // function that returns a value, so the failure is recorded here and the callers stop before
    // they index with it.
    const int column = layout_pixels::column(static_cast<int>(dpi));
    EXPECT_GE(column, 0) << "no pixels worked out for " << dpi << " DPI";
    return column;
}

// The About picture box, its edge and its picture at `dpi`.
void expect_picture_box_at(HWND about, UINT dpi)
{
    // The assertions here end just this function, not the test that called it, so a caller goes on
    // with its next step after a failure.
    const int column = dpi_column(dpi);
    ASSERT_GE(column, 0);
    const layout_pixels::PictureBoxRow& expected = layout_pixels::about_picture[column];
    HWND picture = platform::win32::find_control(about, "picIcon");
    ASSERT_NE(picture, nullptr);
    const SIZE outside = window_size(picture), inside = client_size(picture);
    EXPECT_EQ(outside.cx, expected.box);
    EXPECT_EQ(outside.cy, expected.box);
    EXPECT_EQ(inside.cx, expected.picture);
    EXPECT_EQ(inside.cy, expected.picture);
    // The client area's corner, taken to screen coordinates, less the window's corner gives the
    // thickness of the left and top edges.
    RECT client;
    GetClientRect(picture, &client);
    MapWindowPoints(picture, nullptr, reinterpret_cast<POINT*>(&client), 2);
    RECT window;
    GetWindowRect(picture, &window);
    EXPECT_EQ(client.left - window.left, expected.leading_edge);
    EXPECT_EQ(client.top - window.top, expected.leading_edge);

    // Across the middle, from each side inwards: the outer band, the inner band.
    const PrintedClient printed(picture, true);
    // The print includes the edges, so 0 is the outermost pixel and `last` the one on the opposite
    // side. Going through the middle keeps clear of the corners, where bands of different colours
    // meet.
    const int middle = expected.box / 2, last = expected.box - 1;
    for (int i = 0; i < expected.leading_edge; ++i) {
        SCOPED_TRACE(i);
        // Counted from outside: with an edge of 2 and an outer band of 1, pixel 0 is the shadow
        // and pixel 1 the dark shadow.
        const COLORREF band = GetSysColor(i < expected.leading_outer_band ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW);
        EXPECT_EQ(printed.at(i, middle), band) << "left edge";
        EXPECT_EQ(printed.at(middle, i), band) << "top edge";
    }
    // The same walk from the right and bottom. These sides have the light colours, which makes the
    // box look sunken, and widths of their own in the table.
    for (int i = 0; i < expected.trailing_edge; ++i) {
        SCOPED_TRACE(i);
        const COLORREF band = GetSysColor(i < expected.trailing_outer_band ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT);
        EXPECT_EQ(printed.at(last - i, middle), band) << "right edge";
        EXPECT_EQ(printed.at(middle, last - i), band) << "bottom edge";
    }
    // Just inside the edge, the picture's empty first row.
    EXPECT_EQ(printed.at(middle, expected.leading_edge), GetSysColor(COLOR_BTNFACE));
}

// Joins one window's layout to its expected pixels. `client` points to the first of an array with
// one size per DPI column, and the spans view tables that must outlive the rows.
struct WindowRows {
    const wchar_t* caption;
    const platform::Layout& layout;
    const layout_pixels::Size* client;
    std::span<const layout_pixels::ControlRow> controls;
    std::span<const layout_pixels::LineRow> lines;
};

// The captions are what find_window searches for, so they must follow those in the layouts.
const WindowRows both_windows[] = {
    {L"Talvane 5.01", form1_layout::layout, layout_pixels::main_client, layout_pixels::main_controls,
     layout_pixels::main_lines},
    {L"About Talvane 5.01", form2_layout::layout, layout_pixels::about_client, layout_pixels::about_controls,
     layout_pixels::about_lines},
};

// Every control of the window at the pixels its twips give at `dpi`, its
// client area too.
void expect_laid_out_at(const WindowRows& rows, HWND hwnd, UINT dpi)
{
    const int column = dpi_column(dpi);
    ASSERT_GE(column, 0);
    const SIZE size = client_size(hwnd);
    EXPECT_EQ(size.cx, rows.client[column].width);
    EXPECT_EQ(size.cy, rows.client[column].height);
    ASSERT_EQ(rows.controls.size(), rows.layout.controls.size());
    for (const layout_pixels::ControlRow& row : rows.controls) {
        SCOPED_TRACE(std::string(row.name));
        HWND control = platform::win32::find_control(hwnd, row.name);
        ASSERT_NE(control, nullptr);
        RECT rect;
        GetWindowRect(control, &rect);
        MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&rect), 2);
        const layout_pixels::Rect& expected = row.at[column];
        EXPECT_EQ(rect.left, expected.left);
        EXPECT_EQ(rect.top, expected.top);
        EXPECT_EQ(rect.right - rect.left, expected.width);
        EXPECT_EQ(rect.bottom - rect.top, expected.height);
    }
}

TEST_F(WindowTest, LaidOutInPixelsOfTheSystemDpi)
{
    auto main = windows.create_window(form1_layout::layout);
    auto about = windows.create_window(form2_layout::layout);
    const UINT dpi = expected_dpi();
    for (const WindowRows& rows : both_windows) {
        HWND hwnd = find_window(rows.caption);
        ASSERT_NE(hwnd, nullptr);
        ASSERT_EQ(GetDpiForWindow(hwnd), dpi);
        expect_laid_out_at(rows, hwnd, dpi);
    }
    expect_picture_box_at(find_window(L"About Talvane 5.01"), dpi);
}

// Each line, across the middle of its window: the pixels of its width in its
// colour, and the pixels on either side of it not.
void expect_lines_at(const WindowRows& rows, HWND hwnd, UINT dpi)
{
    const int column = dpi_column(dpi);
    ASSERT_GE(column, 0);
    const PrintedClient printed(hwnd);
    const layout_pixels::Size size = rows.client[column];
    for (const layout_pixels::LineRow& row : rows.lines) {
        SCOPED_TRACE(std::string(row.name));
        const platform::Line* line = nullptr;
        for (const platform::Line& candidate : rows.layout.lines)
            if (candidate.name == row.name)
                line = &candidate;
        ASSERT_NE(line, nullptr);
        const COLORREF ink = line->colour ? RGB(line->colour->red, line->colour->green, line->colour->blue)
                                          : GetSysColor(COLOR_WINDOWTEXT);
        const auto at = [&](int across, int along) {
            return row.vertical ? printed.at(across, along) : printed.at(along, across);
        };
        const layout_pixels::Band band = row.at[column];
        const int length = row.vertical ? size.height : size.width;
        for (int i = 0; i < band.width; ++i)
            EXPECT_EQ(at(band.first + i, length / 2), ink) << "pixel " << band.first + i;
        if (band.first > 0) {
            EXPECT_NE(at(band.first - 1, length / 2), ink) << "pixel " << band.first - 1 << ", before the line";
        }
        EXPECT_NE(at(band.first + band.width, length / 2), ink)
            << "pixel " << band.first + band.width << ", after the line";
        // Its ends, where they fall inside the window.
        const layout_pixels::Run run = row.along[column];
        EXPECT_EQ(at(band.first, run.first), ink) << "first end at " << run.first;
        if (run.first > 0) {
            EXPECT_NE(at(band.first, run.first - 1), ink) << "before the first end, at " << run.first - 1;
        }
        const int last = std::min(run.end, length) - 1;
        EXPECT_EQ(at(band.first, last), ink) << "last pixel at " << last;
        if (run.end < length) {
            EXPECT_NE(at(band.first, run.end), ink) << "past the second end, at " << run.end;
        }
    }
}

TEST_F(WindowTest, LinesAtTheSystemDpi)
{
    auto main = windows.create_window(form1_layout::layout);
    auto about = windows.create_window(form2_layout::layout);
    for (const WindowRows& rows : both_windows)
        expect_lines_at(rows, find_window(rows.caption), expected_dpi());
}

// The combo box's closed field as drawn: "Server" centred in it, as far
// from its top as from its bottom (within the pixel or two by which a face's
// capitals sit off the middle of its lines). At 240 DPI it sat 9 pixels below
// the field's top and 25 above its bottom, 5 and 8 at 96.
TEST_F(WindowTest, TheComboBoxTextCentredInItsField)
{
    auto main = windows.create_window(form1_layout::layout);
    HWND hwnd = find_window(L"Talvane 5.01");
    ASSERT_NE(hwnd, nullptr);
    HWND combo = platform::win32::find_control(hwnd, "Combo1");
    ASSERT_NE(combo, nullptr);
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    // `hwndItem` is the edit field inside the combo box, the window that really draws the text.
    ASSERT_TRUE(GetComboBoxInfo(combo, &info));
    ASSERT_NE(info.hwndItem, nullptr);
    RECT field, edit;
    GetWindowRect(combo, &field);
    GetWindowRect(info.hwndItem, &edit);
    const int height = field.bottom - field.top;

    // The rows of the text's ink, from the edit field as it prints itself.
    const PrintedClient text(info.hwndItem);
    // The corner pixel is taken as the background; whatever differs from it counts as text.
    const COLORREF paper = text.at(0, 0);
    const SIZE inside = client_size(info.hwndItem);
    int first = -1, last = -1;
    // Finds the first and last rows with ink. One such pixel settles a row, so the scan leaves it
    // at once.
    for (int y = 0; y < inside.cy; ++y)
        for (int x = 0; x < inside.cx; ++x)
            if (text.at(x, y) != paper) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    ASSERT_GE(first, 0) << "no text drawn";
    // The rows are counted from the edit field's top, so its offset in the combo box is added.
    // With the two tops level, text on rows 5 to 14 of a field 23 high leaves 5 above and 8 below,
    // a difference the check refuses.
    const int above = edit.top - field.top + first, below = field.bottom - (edit.top + last + 1);
    EXPECT_LE(std::abs(above - below), 2) << "the text " << above << " pixels below the field's top and " << below
                                          << " above its bottom, in a field " << height << " high";
}

// The combo box's drop-down button and the arrow drawn on it, at the
// system's DPI: each as it is at 96 DPI, grown with the DPI as Qt grows its
// own. The button is as wide as the system's scroll-bar arrow, 17 pixels at
// 96 DPI as a fresh Windows has it, scaled and rounded as twips are (25.5 at
// 144 DPI, so 26). The arrow is the theme's picture, 7 pixels wide and 4 high
// at 96 DPI; a theme carries it drawn for some DPIs (this one for 96, 120,
// 144, 192 and 240) and shows the one for the highest of those not above
// the system's, so 144's at 168 DPI and 192's at 216. Its smoothed edges may
// add or take a pixel.
struct ComboArrowRow {
    // The button's width is compared exactly. The arrow's sizes are kept unrounded and allowed to
    // be off by a pixel.
    int button_width;
    double arrow_width, arrow_height;
};

// Indexed by dpi_column, so the rows must keep the order of the columns in layout_pixels.
constexpr ComboArrowRow combo_arrow[layout_pixels::dpi_count] = {
    {17, 7, 4},      // 96
    {21, 8.75, 5},   // 120: 21.25
    {26, 10.5, 6},   // 144: 25.5
    {30, 10.5, 6},   // 168: 29.75, and the arrow of 144
    {34, 14, 8},     // 192
    {38, 14, 8},     // 216: 38.25, and the arrow of 192
    {43, 17.5, 10},  // 240: 42.5
};

TEST_F(WindowTest, TheComboBoxArrowAtTheSystemDpi)
{
    auto main = windows.create_window(form1_layout::layout);
    const int column = dpi_column(expected_dpi());
    ASSERT_GE(column, 0);
    const ComboArrowRow& expected = combo_arrow[column];
    HWND hwnd = find_window(L"Talvane 5.01");
    ASSERT_NE(hwnd, nullptr);
    HWND combo = platform::win32::find_control(hwnd, "Combo1");
    ASSERT_NE(combo, nullptr);
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetComboBoxInfo(combo, &info));
    // In the combo box's client coordinates, the same as the print below uses, so nothing needs
    // converting.
    const RECT button = info.rcButton;
    EXPECT_EQ(button.right - button.left, expected.button_width);

    // The arrow's ink, inside the button's edge: what differs from the
    // button's face beside it.
    const PrintedClient printed(combo);
    // Skips the button's border. The point sampled for the face must also miss the arrow: at 96
    // DPI, 7 pixels centred in 17 leave 5 free on each side, so column 3 is clear.
    constexpr int edge = 3;
    const COLORREF face = printed.at(button.left + edge, (button.top + button.bottom) / 2);
    int left = -1, right = -1, top = -1, bottom = -1;
    for (int y = button.top + edge; y < button.bottom - edge; ++y)
        for (int x = button.left + edge; x < button.right - edge; ++x)
            if (printed.at(x, y) != face) {
                // The scan goes down row by row, so the first hit fixes `top` and the latest one
                // `bottom`, while left and right need comparing at each hit.
                left = left < 0 ? x : std::min(left, x);
                right = std::max(right, x);
                top = top < 0 ? y : top;
                bottom = y;
            }
    ASSERT_GE(left, 0) << "no arrow drawn in the button " << text_of(button);
    const int width = right - left + 1, height = bottom - top + 1;
    // An expected 10.5 lets 10 and 11 through but neither 9 nor 12.
    EXPECT_LE(std::abs(width - expected.arrow_width), 1.0) << "the arrow " << width << " pixels wide";
    EXPECT_LE(std::abs(height - expected.arrow_height), 1.0) << "the arrow " << height << " pixels high";
    // In the middle of the button, within the half pixel each way that
    // a whole number of pixels leaves.
    EXPECT_LE(std::abs((left + right + 1) - (button.left + button.right)), 2)
        << "the arrow across " << left << ".." << right << " in the button " << text_of(button);
    // Both sums are twice a centre, which avoids halves: ink on rows 8 to 11 in a button from 0 to
    // 20 gives 20 against 20.
    EXPECT_LE(std::abs((top + bottom + 1) - (button.top + button.bottom)), 2)
        << "the arrow down " << top << ".." << bottom << " in the button " << text_of(button);
}

TEST_F(WindowTest, ThePictureAndItsEdgeGrowWithADpiChange)
{
    auto window = windows.create_window(form2_layout::layout);
    HWND hwnd = find_window(L"About Talvane 5.01");
    ASSERT_NE(hwnd, nullptr);
    // The same window goes up and down through the sizes, so rounding carried over from one change
    // to the next would show against the table.
    for (UINT dpi : {192u, 120u, 168u, 144u, 96u}) {
        SCOPED_TRACE(dpi);
        RECT suggested;
        GetWindowRect(hwnd, &suggested);
        SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
        expect_picture_box_at(hwnd, dpi);
    }
}

// --- A move to a monitor of another DPI -------------------------------------

// Each window of the program that can hold a font: the controls, and a combo
// box's edit field and list. While the DPI changes, each message any of them
// gets is looked at first: the font it holds then, and any it is handed, must
// still exist.
class FontWatch {
public:
    FontWatch(HWND top, const platform::Layout& layout)
    {
        for (const platform::Control& control : layout.controls) {
            HWND hwnd = platform::win32::find_control(top, control.name);
            if (!hwnd)
                continue;
            // A picture box draws no text and keeps no font.
            watch(hwnd, std::string(control.name), control.kind != platform::ControlKind::picture_box);
            COMBOBOXINFO info{};
            info.cbSize = sizeof info;
            if (control.kind == platform::ControlKind::combo_box && GetComboBoxInfo(hwnd, &info)) {
                watch(info.hwndItem, std::string(control.name) + "'s edit field", true);
                watch(info.hwndList, std::string(control.name) + "'s list", true);
            }
        }
        current_ = this;
    }
    ~FontWatch()
    {
        current_ = nullptr;
        for (auto it = watched_.rbegin(); it != watched_.rend(); ++it)
            SetWindowLongPtrW(it->hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->previous));
    }
    FontWatch(const FontWatch&) = delete;
    FontWatch& operator=(const FontWatch&) = delete;

    struct Watched {
        HWND hwnd;
        std::string name;
        bool holds_font;
        WNDPROC previous;
    };
    const std::vector<Watched>& watched() const { return watched_; }
    const std::vector<std::string>& faults() const { return faults_; }

    static HFONT font_of(HWND hwnd) { return reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)); }
    static bool exists(HFONT font) { return GetObjectW(font, 0, nullptr) != 0; }

private:
    void watch(HWND hwnd, std::string name, bool holds_font)
    {
        if (!hwnd)
            return;
        watched_.push_back({hwnd, std::move(name), holds_font, nullptr});
        watched_.back().previous =
            reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(look)));
    }

    static LRESULT CALLBACK look(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
    {
        FontWatch* self = current_;
        const Watched* found = nullptr;
        if (self)
            for (const Watched& watched : self->watched_)
                if (watched.hwnd == hwnd)
                    found = &watched;
        if (!found)
            return DefWindowProcW(hwnd, message, wparam, lparam);
        if (message != WM_GETFONT) {
            const auto held = reinterpret_cast<HFONT>(CallWindowProcW(found->previous, hwnd, WM_GETFONT, 0, 0));
            char code[8];
            std::snprintf(code, sizeof code, "0x%04X", message);
            if (held && !exists(held))
                self->faults_.push_back(found->name + " holds a deleted font at message " + code);
            if (message == WM_SETFONT && !exists(reinterpret_cast<HFONT>(wparam)))
                self->faults_.push_back(found->name + " is handed a font that does not exist");
        }
        return CallWindowProcW(found->previous, hwnd, message, wparam, lparam);
    }

    std::vector<Watched> watched_;
    std::vector<std::string> faults_;
    static FontWatch* current_;
};

FontWatch* FontWatch::current_ = nullptr;

// The rectangles Windows suggests with WM_DPICHANGED as a window is taken to
// a monitor of another DPI: at its new place and of the size it answered to
// WM_GETDPISCALEDSIZE, or, from a system that did not ask, of another size,
// such as its old size scaled by the two DPIs. The window keeps the size its
// layout gives at the new DPI: it takes the suggested rectangle whole where
// that has its size, and is centred on it where not, which keeps it on the
// monitor the system moved it to. Here the window stays on its monitor and
// keeps the frame drawn for that one's DPI, so "its own size" is the layout's
// client area and that frame: the size answered, once the window is on a
// monitor of the new DPI. Each step from the one before, so that each DPI
// comes after another and with every kind of rectangle.
enum class Suggested { own_size, scaled_size, larger, smaller };

struct DpiStep {
    UINT dpi;
    Suggested suggested;
    POINT at;
};

// clang-format off
constexpr DpiStep dpi_steps[] = {
    {144, Suggested::own_size,    {1600, 40}},
    {192, Suggested::scaled_size, {-1500, 200}},
    {96,  Suggested::smaller,     {300, 1100}},
    {144, Suggested::larger,      {2600, -300}},
    {96,  Suggested::own_size,    {-900, 60}},
    {192, Suggested::smaller,     {1300, 500}},
    {96,  Suggested::scaled_size, {20, 30}},
    {192, Suggested::own_size,    {-2000, -1200}},
    {144, Suggested::smaller,     {700, 900}},
    {192, Suggested::larger,      {100, 100}},
    {96,  Suggested::larger,      {3000, 20}},
    {144, Suggested::scaled_size, {-300, 400}},
};
// clang-format on

const char* text_of(Suggested suggested)
{
    switch (suggested) {
    case Suggested::own_size:
        return "of its own size";
    case Suggested::scaled_size:
        return "of the old size scaled";
    case Suggested::larger:
        return "larger";
    case Suggested::smaller:
        return "smaller";
    }
    return "";
}

TEST_F(WindowTest, ADpiChangeTakesTheSuggestedPlaceAtTheLayoutsSize)
{
    auto main = windows.create_window(form1_layout::layout);
    auto about = windows.create_window(form2_layout::layout);
    for (const WindowRows& rows : both_windows) {
        SCOPED_TRACE(platform::win32::narrow(rows.caption));
        HWND hwnd = find_window(rows.caption);
        ASSERT_NE(hwnd, nullptr);
        const LONG style = GetWindowLongW(hwnd, GWL_STYLE), ex_style = GetWindowLongW(hwnd, GWL_EXSTYLE);
        const BOOL menu = GetMenu(hwnd) != nullptr;
        // The window stays on its monitor, whose DPI the frame is drawn for.
        const SIZE drawn_frame{window_size(hwnd).cx - client_size(hwnd).cx,
                               window_size(hwnd).cy - client_size(hwnd).cy};
        UINT old_dpi = GetDpiForWindow(hwnd);
        for (const DpiStep& step : dpi_steps) {
            SCOPED_TRACE(std::to_string(old_dpi) + " to " + std::to_string(step.dpi) + " DPI, suggested " +
                         text_of(step.suggested) + " at " + std::to_string(step.at.x) + "," +
                         std::to_string(step.at.y));
            const int column = dpi_column(step.dpi);
            ASSERT_GE(column, 0);
            const layout_pixels::Size client = rows.client[column];

            // The size at the new DPI: the client area's pixels and the
            // frame the system draws at that DPI.
            RECT at_dpi{0, 0, client.width, client.height};
            ASSERT_TRUE(AdjustWindowRectExForDpi(&at_dpi, style, menu, ex_style, step.dpi));
            SIZE answer{0, 0};
            EXPECT_TRUE(SendMessageW(hwnd, WM_GETDPISCALEDSIZE, step.dpi, reinterpret_cast<LPARAM>(&answer)));
            EXPECT_EQ(answer.cx, at_dpi.right - at_dpi.left);
            EXPECT_EQ(answer.cy, at_dpi.bottom - at_dpi.top);

            // What it must come to here, where the frame stays as drawn.
            const SIZE expected{client.width + drawn_frame.cx, client.height + drawn_frame.cy};
            const SIZE old_size = window_size(hwnd);
            SIZE size = expected;
            switch (step.suggested) {
            case Suggested::own_size:
                break;
            case Suggested::scaled_size:
                size = {MulDiv(old_size.cx, step.dpi, old_dpi), MulDiv(old_size.cy, step.dpi, old_dpi)};
                break;
            case Suggested::larger:
                size = {expected.cx + 64, expected.cy + 41};
                break;
            case Suggested::smaller:
                size = {expected.cx - 91, expected.cy - 50};
                break;
            }
            const RECT suggested{step.at.x, step.at.y, step.at.x + size.cx, step.at.y + size.cy};

            // The window's font, which every control but the picture boxes holds.
            const auto with_text = std::find_if(
                rows.layout.controls.begin(), rows.layout.controls.end(),
                [](const platform::Control& control) { return control.kind != platform::ControlKind::picture_box; });
            ASSERT_NE(with_text, rows.layout.controls.end());
            const HFONT old_font = FontWatch::font_of(platform::win32::find_control(hwnd, with_text->name));
            ASSERT_TRUE(FontWatch::exists(old_font));
            std::vector<std::string> faults;
            {
                const FontWatch watch(hwnd, rows.layout);
                SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(step.dpi, step.dpi), reinterpret_cast<LPARAM>(&suggested));
                faults = watch.faults();
                // Every one in the font of the new DPI, the old one gone.
                NONCLIENTMETRICSW metrics{};
                metrics.cbSize = sizeof metrics;
                ASSERT_TRUE(SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, step.dpi));
                for (const auto& watched : watch.watched()) {
                    if (!watched.holds_font)
                        continue;
                    const HFONT font = FontWatch::font_of(watched.hwnd);
                    LOGFONTW held{};
                    ASSERT_NE(GetObjectW(font, sizeof held, &held), 0) << watched.name << " holds no font";
                    EXPECT_EQ(held.lfHeight, metrics.lfMessageFont.lfHeight) << watched.name;
                }
            }
            for (const std::string& fault : faults)
                ADD_FAILURE() << fault;
            EXPECT_FALSE(FontWatch::exists(old_font)) << "the font of the old DPI is not deleted";

            RECT window;
            GetWindowRect(hwnd, &window);
            EXPECT_EQ(window.right - window.left, expected.cx) << text_of(window);
            EXPECT_EQ(window.bottom - window.top, expected.cy) << text_of(window);
            if (step.suggested == Suggested::own_size) {
                EXPECT_TRUE(EqualRect(&window, &suggested)) << text_of(window) << ", suggested " << text_of(suggested);
            }
            EXPECT_LE(std::abs((window.left + window.right) - (suggested.left + suggested.right)), 1)
                << text_of(window) << " not centred on " << text_of(suggested);
            EXPECT_LE(std::abs((window.top + window.bottom) - (suggested.top + suggested.bottom)), 1)
                << text_of(window) << " not centred on " << text_of(suggested);

            expect_laid_out_at(rows, hwnd, step.dpi);
            expect_lines_at(rows, hwnd, step.dpi);
            if (&rows.layout == &form2_layout::layout)
                expect_picture_box_at(hwnd, step.dpi);
            old_dpi = step.dpi;
        }
    }
}

std::wstring window_text(HWND hwnd)
{
    // One character more than the length leaves room for the terminating null; the resize then
    // cuts the text to what was really copied.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

// A control's text in the control's own font.
class TextMeasure {
public:
    // Borrows the control's device context and selects its font for as long as the object lives.
    // The font remains the control's and is not deleted here.
    explicit TextMeasure(HWND control) : control_(control), dc_(GetDC(control))
    {
        old_ = SelectObject(dc_, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    }
    ~TextMeasure()
    {
        // The old font goes back before the device context is released.
        SelectObject(dc_, old_);
        ReleaseDC(control_, dc_);
    }
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;

    // Measures the text as one line, without wrapping.
    SIZE extent(const std::wstring& text) const
    {
        SIZE size{};
        GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size);
        return size;
    }
    // Wrapped within `width`, as a label wraps it.
    SIZE wrapped(const std::wstring& text, int width) const
    {
        // DT_CALCRECT draws nothing and changes the rectangle instead: the bottom becomes the
        // height of the wrapped lines, and the right grows if one word is wider than `width`. That
        // is why the caller checks both sizes.
        RECT rect{0, 0, width, 0};
        DrawTextW(dc_, text.c_str(), static_cast<int>(text.size()), &rect, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        return {rect.right, rect.bottom};
    }

private:
    HWND control_;
    HDC dc_;
    HGDIOBJ old_;
};

std::wstring without_ampersand(std::wstring text)
{
    // The ampersand marks the access key and is not drawn as a character, so "S&ave" has to be
    // measured as "Save".
    std::erase(text, L'&');
    return text;
}

// Where a push button draws its text without covering its edge or its
// focus rectangle, in its client coordinates. A themed button asks its
// theme; a classic one draws its 3-D edge inside the one-pixel border of
// the default button (which every button has while it has the focus), and
// the focus rectangle just inside the edge.
RECT button_text_room(HWND button)
{
    RECT client;
    GetClientRect(button, &client);
    // GetWindowTheme gives null for a control drawn in the classic style, which is worked out by
    // hand below.
    if (HTHEME theme = GetWindowTheme(button)) {
        HDC dc = GetDC(button);
        RECT content = client;
        GetThemeBackgroundContentRect(theme, dc, BP_PUSHBUTTON, PBS_DEFAULTED, &client, &content);
        ReleaseDC(button, dc);
        return content;
    }
    const UINT dpi = GetDpiForWindow(button);
    // Start at 1, which stands if the system does not fill them in.
    UINT focus_width = 1, focus_height = 1;
    SystemParametersInfoForDpi(SPI_GETFOCUSBORDERWIDTH, 0, &focus_width, 0, dpi);
    SystemParametersInfoForDpi(SPI_GETFOCUSBORDERHEIGHT, 0, &focus_height, 0, dpi);
    // Negative amounts shrink the rectangle on both sides. With an edge of 2 and a focus border of
    // 1, that is 4 pixels a side, so a button 84 wide leaves 76 for its text.
    InflateRect(&client, -(1 + GetSystemMetricsForDpi(SM_CXEDGE, dpi) + static_cast<int>(focus_width)),
                -(1 + GetSystemMetricsForDpi(SM_CYEDGE, dpi) + static_cast<int>(focus_height)));
    return client;
}

// --- Schemes -------------------------------------------------------------------

// System colours set in this process with SetSysColors, as a user changes
// the scheme while the program runs; the old ones put back afterwards.
class SysColours {
public:
    explicit SysColours(std::vector<std::pair<int, COLORREF>> colours)
    {
        for (const auto& [index, colour] : colours) {
            indexes_.push_back(index);
            old_.push_back(GetSysColor(index));
            new_.push_back(colour);
        }
        if (!indexes_.empty())
            SetSysColors(static_cast<int>(indexes_.size()), indexes_.data(), new_.data());
    }
    ~SysColours()
    {
        if (!indexes_.empty())
            SetSysColors(static_cast<int>(indexes_.size()), indexes_.data(), old_.data());
    }
    SysColours(const SysColours&) = delete;
    SysColours& operator=(const SysColours&) = delete;

private:
    std::vector<int> indexes_;
    std::vector<COLORREF> old_, new_;
};

wcag::Colour wcag_of(COLORREF c)
{
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

double contrast(COLORREF a, COLORREF b)
{
    return wcag::ratio(wcag_of(a), wcag_of(b));
}

// The pixel that stands out most from `background`.
COLORREF strongest_ink(const PrintedClient& printed, SIZE size, COLORREF background)
{
    COLORREF best = background;
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x)
            if (contrast(printed.at(x, y), background) > contrast(best, background))
                best = printed.at(x, y);
    return best;
}

// What each text and line must be drawn in, worked out by hand from the
// scheme and WCAG 2's ratio (4.5:1 for text, 3:1 for a line): the
// description's black where it can be read on the button face, else the
// button text colour; the separator's grey and white where one of them can be
// seen, else the scheme's shadow and highlight, else its text colour in the
// shadow's place. Wine reports no high-contrast flag, so a high-contrast
// scheme is its colours alone here. CLR_INVALID: the scheme's own colour.
struct SchemeCase {
    const char* name;
    std::vector<std::pair<int, COLORREF>> colours;
    COLORREF description, labels, grey_line, white_line, main_lines;
};

void PrintTo(const SchemeCase& c, std::ostream* os)
{
    *os << c.name;
}

// With the scheme set before the windows are made, or while they are up.
extern const std::vector<std::pair<int, COLORREF>> black_scheme;

class Schemes : public WindowTest, public testing::WithParamInterface<std::tuple<SchemeCase, bool>> {};

COLORREF or_system(COLORREF given, int index)
{
    return given == CLR_INVALID ? GetSysColor(index) : given;
}

// Both windows (made by the caller) drawn in the colours `c` works out.
void expect_drawn_in(const SchemeCase& c)
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const int column = dpi_column(expected_dpi());
    ASSERT_GE(column, 0);
    for (const WindowRows& rows : both_windows) {
        SCOPED_TRACE(rows.layout.caption);
        HWND top = find_window(rows.caption);
        for (const platform::Control& control : rows.layout.controls) {
            if (control.kind != platform::ControlKind::label)
                continue;
            SCOPED_TRACE(std::string(control.name));
            HWND label = platform::win32::find_control(top, control.name);
            ASSERT_NE(label, nullptr);
            const PrintedClient printed(label);
            const SIZE size = client_size(label);
            EXPECT_EQ(printed.at(size.cx - 1, size.cy - 1), face) << "drawn on the button face";
            const COLORREF ink = strongest_ink(printed, size, face);
            const COLORREF want = control.name == "lblDescription" ? or_system(c.description, COLOR_BTNTEXT)
                                                                   : or_system(c.labels, COLOR_BTNTEXT);
            EXPECT_EQ(ink, want) << "the strongest pixel";
            EXPECT_GE(contrast(ink, face), wcag::text);
        }

        const PrintedClient printed(top);
        const layout_pixels::Size size = rows.client[column];
        double best_separator = 1.0;
        for (const layout_pixels::LineRow& row : rows.lines) {
            SCOPED_TRACE(std::string(row.name));
            const int across = row.at[column].first;
            const int along = (row.vertical ? size.height : size.width) / 2;
            const COLORREF ink = row.vertical ? printed.at(across, along) : printed.at(along, across);
            COLORREF want = or_system(c.main_lines, COLOR_WINDOWTEXT);
            if (row.name == "Line1(1)")
                want = c.grey_line;
            else if (row.name == "Line1(0)")
                want = c.white_line;
            EXPECT_EQ(ink, want);
            if (&rows.layout == &form1_layout::layout) {
                EXPECT_GE(contrast(ink, face), wcag::line);
            }
            else {
                best_separator = std::max(best_separator, contrast(ink, face));
            }
        }
        if (&rows.layout == &form2_layout::layout) {
            EXPECT_GE(best_separator, wcag::line) << "neither of the separator's lines is seen";
        }
    }
}

TEST_P(Schemes, EveryTextReadAndEveryLineSeenOnTheDrawnPixels)
{
    const auto& [c, while_running] = GetParam();
    // While running, the scheme changes from another one: the ordinary one
    // comes back from black.
    std::optional<SysColours> first, scheme;
    if (!while_running)
        scheme.emplace(c.colours);
    else if (c.colours.empty())
        first.emplace(black_scheme);
    auto main = windows.create_window(form1_layout::layout);
    auto about = windows.create_window(form2_layout::layout);
    main->show();
    about->show();
    first.reset();
    if (while_running)
        scheme.emplace(c.colours);
    expect_drawn_in(c);
}

constexpr COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255), grey = RGB(128, 128, 128);

const std::vector<std::pair<int, COLORREF>> black_scheme = {
    {COLOR_BTNFACE, black}, {COLOR_BTNTEXT, white}, {COLOR_WINDOW, black}, {COLOR_WINDOWTEXT, white},
    {COLOR_BTNSHADOW, grey}, {COLOR_BTNHIGHLIGHT, white}};

// clang-format off
// Black high contrast: black 1:1 on black, so the text colour; grey 5.3:1,
// kept. White: black 21:1, grey 3.9:1, kept. #2f2f2f: black 1.6:1; grey
// 3.4:1. A classic grey face, #c0c0c0: grey 2.2:1 and white 1.8:1, its
// shadow and highlight the same, so the text colour for the grey.
const SchemeCase scheme_cases[] = {
    {"ordinary", {}, black, CLR_INVALID, grey, white, CLR_INVALID},
    {"black", black_scheme, white, white, grey, white, white},
    {"white", {{COLOR_BTNFACE, white}, {COLOR_BTNTEXT, black}, {COLOR_WINDOW, white}, {COLOR_WINDOWTEXT, black},
               {COLOR_BTNSHADOW, grey}, {COLOR_BTNHIGHLIGHT, RGB(192, 192, 192)}},
     black, black, grey, white, black},
    {"dark_grey", {{COLOR_BTNFACE, RGB(0x2f, 0x2f, 0x2f)}, {COLOR_BTNTEXT, white}, {COLOR_WINDOW, black},
                   {COLOR_WINDOWTEXT, white}, {COLOR_BTNSHADOW, RGB(0x1e, 0x1e, 0x1e)},
                   {COLOR_BTNHIGHLIGHT, RGB(0x50, 0x50, 0x50)}},
     white, white, grey, white, white},
    {"classic_grey_face", {{COLOR_BTNFACE, RGB(192, 192, 192)}, {COLOR_BTNTEXT, black}, {COLOR_WINDOW, white},
                           {COLOR_WINDOWTEXT, black}, {COLOR_BTNSHADOW, grey}, {COLOR_BTNHIGHLIGHT, white}},
     black, black, black, white, black},
};
// clang-format on

// A scheme a user set in the registry before the program started, as
// scripts/test-windows.sh sets one in the prefix and names it.
TEST_F(WindowTest, TheSchemeOfTheRegistryAtTheStart)
{
    const char* name = std::getenv("TALVANE_EXPECTED_SCHEME");
    if (!name)
        GTEST_SKIP() << "run by scripts/test-windows.sh with a scheme in the prefix's registry";
    const SchemeCase* c = nullptr;
    for (const SchemeCase& candidate : scheme_cases)
        if (std::string(candidate.name) == name)
            c = &candidate;
    ASSERT_NE(c, nullptr) << "no scheme " << name;
    for (const auto& [index, colour] : c->colours)
        ASSERT_EQ(GetSysColor(index), colour) << "the registry's colour " << index << " was not taken";
    auto main = windows.create_window(form1_layout::layout);
    auto about = windows.create_window(form2_layout::layout);
    main->show();
    about->show();
    expect_drawn_in(*c);
}

INSTANTIATE_TEST_SUITE_P(SysColors, Schemes, testing::Combine(testing::ValuesIn(scheme_cases), testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_while_running" : "_before");
                         });

// A child that counts the scheme messages it is given.
WNDPROC counted_proc = nullptr;
std::vector<UINT>* counted = nullptr;

LRESULT CALLBACK counting_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (counted && (message == WM_SYSCOLORCHANGE || message == WM_SETTINGCHANGE || message == WM_THEMECHANGED))
        counted->push_back(message);
    return CallWindowProcW(counted_proc, hwnd, message, wparam, lparam);
}

// Each of the messages of a scheme change reaches the controls, as common
// controls need to be told, and leaves both the window and its labels to be
// painted again.
TEST_F(WindowTest, ASchemeChangeReachesTheControlsAndRepaintsTheWindow)
{
    auto about = windows.create_window(form2_layout::layout);
    about->show();
    HWND top = find_window(L"About Talvane 5.01");
    HWND ok = platform::win32::find_control(top, "cmdOK");
    HWND label = platform::win32::find_control(top, "lblDescription");
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(label, nullptr);
    std::vector<UINT> seen;
    counted = &seen;
    counted_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(ok, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(counting_proc)));
    struct Message {
        const char* name;
        UINT message;
        WPARAM wparam;
    };
    const Message messages[] = {
        {"WM_SYSCOLORCHANGE", WM_SYSCOLORCHANGE, 0},
        {"WM_SETTINGCHANGE for high contrast", WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST},
        {"WM_THEMECHANGED", WM_THEMECHANGED, 0},
    };
    for (const Message& m : messages) {
        SCOPED_TRACE(m.name);
        RedrawWindow(top, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
        RedrawWindow(top, nullptr, nullptr, RDW_VALIDATE | RDW_NOERASE | RDW_ALLCHILDREN);
        RECT dirty{};
        ASSERT_FALSE(GetUpdateRect(top, &dirty, FALSE));
        ASSERT_FALSE(GetUpdateRect(label, &dirty, FALSE));
        seen.clear();
        SendMessageW(top, m.message, m.wparam, 0);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), m.message), 1) << "passed on to the button";
        EXPECT_TRUE(GetUpdateRect(top, &dirty, FALSE)) << "the window is to be painted again";
        EXPECT_TRUE(GetUpdateRect(label, &dirty, FALSE)) << "the label is to be painted again";
    }
    SetWindowLongPtrW(ok, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(counted_proc));
    counted = nullptr;
}

// Each text, measured with GetTextExtentPoint32 in the font the control
// draws it in, within the room the control gives it.
TEST_F(WindowTest, NoCaptionIsCut)
{
    auto main = windows.create_window(form1_layout::layout);
    auto about = windows.create_window(form2_layout::layout);
    // Counts the texts measured, so the test cannot pass by having looked at none.
    int measured = 0;
    for (const platform::Layout* layout : {&form1_layout::layout, &form2_layout::layout}) {
        HWND top = find_window(layout == &form1_layout::layout ? L"Talvane 5.01" : L"About Talvane 5.01");
        ASSERT_NE(top, nullptr);
        ASSERT_EQ(GetDpiForWindow(top), expected_dpi());
        for (const platform::Control& control : layout->controls) {
            SCOPED_TRACE(std::string(control.name));
            HWND hwnd = platform::win32::find_control(top, control.name);
            ASSERT_NE(hwnd, nullptr);
            if (control.kind != platform::ControlKind::picture_box) {
                // A null answer means the system font; the measurements below would then have no
                // font of the control's to select.
                ASSERT_NE(SendMessageW(hwnd, WM_GETFONT, 0, 0), 0) << "drawn in the system font";
            }
            const SIZE room = client_size(hwnd);
            switch (control.kind) {
            case platform::ControlKind::button: {
                // The measuring object is a temporary, so the control's device context is given
                // back at the end of this statement.
                const SIZE text = TextMeasure(hwnd).extent(without_ampersand(window_text(hwnd)));
                const RECT inside = button_text_room(hwnd);
                EXPECT_LE(text.cx, inside.right - inside.left) << "in a button " << room.cx << " wide";
                EXPECT_LE(text.cy, inside.bottom - inside.top) << "in a button " << room.cy << " high";
                ++measured;
                break;
            }
            case platform::ControlKind::label: {
                // Wrapped at the label's own width, so text too long shows up as too many lines,
                // not as too wide a line.
                const SIZE text = TextMeasure(hwnd).wrapped(window_text(hwnd), room.cx);
                EXPECT_LE(text.cx, room.cx);
                EXPECT_LE(text.cy, room.cy) << "the wrapped text is cut at the bottom";
                ++measured;
                break;
            }
            case platform::ControlKind::list_box: {
                // Asks for the first item. An empty list answers LB_ERR, which is negative and
                // fails the next check.
                const auto length = SendMessageW(hwnd, LB_GETTEXTLEN, 0, 0);
                ASSERT_GT(length, 0);
                // LB_GETTEXT also writes a terminating null, hence the extra character, which is
                // cut off again afterwards.
                std::wstring item(static_cast<std::size_t>(length) + 1, L'\0');
                SendMessageW(hwnd, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(item.data()));
                item.resize(static_cast<std::size_t>(length));
                const SIZE text = TextMeasure(hwnd).extent(item);
                RECT line{};
                SendMessageW(hwnd, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&line));
                EXPECT_LE(text.cx, line.right - line.left);
                EXPECT_LE(text.cy, line.bottom - line.top);
                ++measured;
                break;
            }
            case platform::ControlKind::combo_box: {
                // The text is in the edit field inside the combo box, so the font, the text and
                // the room are all taken from that window.
                COMBOBOXINFO info{};
                info.cbSize = sizeof info;
                ASSERT_TRUE(GetComboBoxInfo(hwnd, &info));
                ASSERT_NE(info.hwndItem, nullptr);
                const SIZE text = TextMeasure(info.hwndItem).extent(window_text(info.hwndItem));
                // The left margin is in the low word and the right one in the high word; both take
                // away from the width left for the text.
                const auto margins = SendMessageW(info.hwndItem, EM_GETMARGINS, 0, 0);
                const SIZE field = client_size(info.hwndItem);
                EXPECT_LE(text.cx + LOWORD(margins) + HIWORD(margins), field.cx);
                EXPECT_LE(text.cy, field.cy);
                ++measured;
                break;
            }
            case platform::ControlKind::picture_box:
                break;
            }
        }
    }
    EXPECT_GT(measured, 0);
}

// What the timer callback finds in the message box. `main_window_enabled` starts as true, so if
// the box is never looked at the test fails.
struct SeenBox {
    std::wstring caption;
    std::vector<std::wstring> buttons;
    int icons = 0;
    bool main_window_enabled = true;
};

// Set just while the message box runs. A timer callback has no parameter through which the test
// could hand over its own object.
SeenBox* seen_box = nullptr;

BOOL CALLBACK look_at_child(HWND child, LPARAM)
{
    wchar_t class_name[64] = {}, text[256] = {};
    GetClassNameW(child, class_name, 64);
    GetWindowTextW(child, text, 256);
    const LONG style = GetWindowLongW(child, GWL_STYLE);
    if (std::wstring(class_name) == L"Button" && IsWindowVisible(child))
        seen_box->buttons.push_back(text);
    // SS_TYPEMASK singles out the kind of static control from its other style bits. An icon counts
    // when the control is visible and really holds one.
    if (std::wstring(class_name) == L"Static" && (style & SS_TYPEMASK) == SS_ICON && IsWindowVisible(child) &&
        SendMessageW(child, STM_GETICON, 0, 0))
        ++seen_box->icons;
    return TRUE;
}

// Runs on each tick of the timer, from within the message box's own message loop, since the test
// itself is held up in message_box. It notes what the box looks like and then presses OK.
void CALLBACK answer_box(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND box = FindWindowExW(nullptr, nullptr, L"#32770", nullptr);
    // #32770 is the class of all standard dialogs, so a box of another thread is left alone and
    // the next tick tries again.
    if (!box || GetWindowThreadProcessId(box, nullptr) != GetCurrentThreadId())
        return;
    // Stopped first, so that a later tick does not answer the box twice.
    KillTimer(nullptr, timer);
    wchar_t caption[256] = {};
    GetWindowTextW(box, caption, 256);
    seen_box->caption = caption;
    // Has to be read while the box is still open, as the main window is enabled again afterwards.
    seen_box->main_window_enabled = IsWindowEnabled(find_window(L"Talvane 5.01"));
    EnumChildWindows(box, look_at_child, 0);
    // Posted, not sent, so this callback returns before the box acts on the click and closes.
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

TEST_F(WindowTest, MessageBoxHasOneOkButtonNoIconAndHoldsTheWindowsBack)
{
    auto window = windows.create_window(form1_layout::layout);
    window->show();
    SeenBox seen;
    seen_box = &seen;
    // Started before the box opens, because message_box returns once the box has been answered.
    // With no window given, Windows chooses the timer's number, which is needed to stop it.
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, answer_box);
    windows.message_box("Talvane", "No name has Been Selected.");
    // Normally the callback has stopped it already. If no box was seen, this prevents a later tick
    // from using `seen_box` when it is null.
    KillTimer(nullptr, timer);
    seen_box = nullptr;

    EXPECT_EQ(seen.caption, L"Talvane");
    ASSERT_EQ(seen.buttons.size(), 1u);
    EXPECT_EQ(seen.buttons[0], L"OK");
    EXPECT_EQ(seen.icons, 0);
    EXPECT_FALSE(seen.main_window_enabled) << "the box is modal to the application";
    EXPECT_TRUE(IsWindowEnabled(find_window(L"Talvane 5.01")));
}

}  // namespace
