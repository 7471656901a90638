// The program's windows read from another process, as a screen reader reads
// them through oleacc: each window's client object, its name and its state.
#pragma once

#include <objbase.h>
#include <oleacc.h>
#include <optional>
#include <string>
#include <vector>

namespace msaa {

// mingw's IID_IAccessible is an import that does not link statically.
inline constexpr IID accessible_iid = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

struct Seen {
    std::wstring name;
    long state = 0;
};

inline std::wstring class_of(HWND hwnd)
{
    wchar_t name[128] = {};
    GetClassNameW(hwnd, name, 128);
    return name;
}

inline std::wstring text_of(HWND hwnd)
{
    wchar_t text[512] = {};
    GetWindowTextW(hwnd, text, 512);
    return text;
}

// The client object's name and state; nothing when the window offers no
// object or the object answers neither.
inline std::optional<Seen> read(HWND hwnd)
{
    IAccessible* object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT), accessible_iid,
                                          reinterpret_cast<void**>(&object))) ||
        !object)
        return std::nullopt;
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    Seen seen;
    BSTR name = nullptr;
    const HRESULT named = object->get_accName(self, &name);
    if (named == S_OK && name)
        seen.name.assign(name, SysStringLen(name));
    SysFreeString(name);
    VARIANT state;
    VariantInit(&state);
    const HRESULT stated = object->get_accState(self, &state);
    if (SUCCEEDED(stated) && state.vt == VT_I4)
        seen.state = state.lVal;
    VariantClear(&state);
    object->Release();
    if (FAILED(named) && FAILED(stated))
        return std::nullopt;
    return seen;
}

// A top-level window of the program by its caption.
inline HWND find_window(const std::wstring& caption)
{
    return FindWindowExW(nullptr, nullptr, L"TalvaneWindow", caption.c_str());
}

// The window's controls in the order the keyboard visits them, then the
// rest: its child windows in Z order. A combo box's edit field follows the
// combo box.
inline std::vector<HWND> controls_of(HWND window)
{
    std::vector<HWND> found;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        found.push_back(child);
        if (class_of(child) == L"ComboBox")
            if (HWND edit = FindWindowExW(child, nullptr, L"Edit", nullptr))
                found.push_back(edit);
    }
    return found;
}

}  // namespace msaa
