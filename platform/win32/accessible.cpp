/*
 * Gives Windows controls a chosen name and a live default-button state for assistive technology,
 * while the rest of what they report comes from the system's standard accessible object. A control
 * is subclassed, and a small record holding its name and former window procedure hangs on it as a
 * window property. When a client asks for the client object through WM_GETOBJECT, the replacement
 * procedure wraps a fresh standard object and returns it in the form oleacc expects. If that
 * cannot be done, the message goes on to the former procedure. The record lives until
 * WM_NCDESTROY, whereas the wrappers are reference counted, carry their own copy of the name and
 * may outlast it.
 */
#include "platform/win32/accessible.h"
#include "platform/win32/com.h"

#include <objbase.h>
#include <oleacc.h>
#include <string>
#include <utility>

namespace platform::win32 {

namespace {

// mingw's IID_IAccessible is an import that does not link statically.
constexpr IID accessible_iid = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// oleacc and oleaut32 are loaded only when a client first asks, so that a
// start-up without assistive technology does not pay for them. They stay
// loaded: objects handed out may outlive any one window.
struct Oleacc {
    decltype(&CreateStdAccessibleObject) create_standard = nullptr;
    decltype(&LresultFromObject) lresult_from_object = nullptr;
    decltype(&SysAllocStringLen) alloc_string = nullptr;

    // Returns the loaded functions, or null unless all three were found, so callers need a single
    // check. The static is initialised once, even with several threads arriving together, and a
    // failure is kept too: later calls return null without trying to load again.
    static const Oleacc* get()
    {
        static const Oleacc loaded = [] {
            Oleacc functions;
            // From System32 alone: oleacc is no known DLL, so a bare name
            // would first find one planted beside the program.
            HMODULE oleacc = LoadLibraryExW(L"oleacc.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
            HMODULE oleaut = LoadLibraryExW(L"oleaut32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
            if (!oleacc || !oleaut)
                return functions;
            functions.create_standard = reinterpret_cast<decltype(&CreateStdAccessibleObject)>(
                reinterpret_cast<void (*)()>(GetProcAddress(oleacc, "CreateStdAccessibleObject")));
            functions.lresult_from_object = reinterpret_cast<decltype(&LresultFromObject)>(
                reinterpret_cast<void (*)()>(GetProcAddress(oleacc, "LresultFromObject")));
            functions.alloc_string = reinterpret_cast<decltype(&SysAllocStringLen)>(
                reinterpret_cast<void (*)()>(GetProcAddress(oleaut, "SysAllocStringLen")));
            return functions;
        }();
        if (!loaded.create_standard || !loaded.lresult_from_object || !loaded.alloc_string)
            return nullptr;
        return &loaded;
    }
};

// Both tests are needed: lVal means something only when vt is VT_I4, and CHILDID_SELF is 0, so an
// empty VARIANT with a zeroed value would otherwise pass for the control itself.
bool is_self(const VARIANT& child)
{
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// The standard object of a control, with the control's own name when it has
// one and the default button's state: every other call goes to the standard
// object, and so do the window and the enumeration of children it offers.
class ControlAccessible final : public IAccessible, public IOleWindow, public IEnumVARIANT {
public:
    // Takes over the caller's reference to `standard`, which the destructor releases. The name is
    // copied, so a later rename of the control does not alter objects already handed out.
    ControlAccessible(HWND hwnd, IAccessible* standard, std::wstring name, const Oleacc& oleacc)
        : hwnd_(hwnd), push_button_(is_push_button(hwnd)), standard_(standard), name_(std::move(name)), oleacc_(oleacc)
    {
    }

    ControlAccessible(const ControlAccessible&) = delete;
    ControlAccessible& operator=(const ControlAccessible&) = delete;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        // With three COM bases there are three IUnknown parts, yet COM tells objects apart by
        // their IUnknown pointer, so that request must give the same one each time: the
        // IAccessible part. The two optional interfaces are granted only if the standard object
        // has them. Other interfaces are refused rather than passed on, since a pointer from the
        // standard object would lead the client past this wrapper.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) || IsEqualIID(iid, accessible_iid))
            *object = static_cast<IAccessible*>(this);
        else if (IsEqualIID(iid, IID_IOleWindow) && offers(IID_IOleWindow))
            *object = static_cast<IOleWindow*>(this);
        else if (IsEqualIID(iid, IID_IEnumVARIANT) && offers(IID_IEnumVARIANT))
            *object = static_cast<IEnumVARIANT*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is kept in a local because the object, and references_ with it, is gone after
        // the delete.
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return standard_->GetTypeInfoCount(count); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override
    {
        return standard_->GetTypeInfo(index, locale, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override
    {
        return standard_->GetIDsOfNames(iid, names, count, locale, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO* exception, UINT* wrong_argument) override
    {
        return standard_->Invoke(id, iid, locale, flags, parameters, result, exception, wrong_argument);
    }

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        // The own name stands for the control itself only. Child elements, and a control given an
        // empty name, get the standard object's answer.
        if (!is_self(child) || name_.empty())
            return standard_->get_accName(child, name);
        if (!name)
            return E_POINTER;
        *name = oleacc_.alloc_string(name_.data(), static_cast<UINT>(name_.size()));
        return *name ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return standard_->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override { return standard_->get_accChildCount(count); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override
    {
        return standard_->get_accChild(child, object);
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override
    {
        return standard_->get_accValue(child, value);
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override
    {
        return standard_->get_accDescription(child, description);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        return standard_->get_accRole(child, role);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        // The standard object has to fill in the state first, as the default flag is then added to
        // its bits. The flag is never cleared here, so one that the standard object set by itself
        // stays.
        const HRESULT result = standard_->get_accState(child, state);
        // Some standard objects know no default button: it is the one that
        // Enter presses now, as the window answers the dialog manager.
        if (SUCCEEDED(result) && is_self(child) && state && state->vt == VT_I4 && push_button_) {
            // The reply packs a marker in the high word and the control id in the low word. With a
            // default button of id 1, the low word is 1 and only the button whose GetDlgCtrlID is
            // 1 gets the flag. The marker must be checked as well, because a parent that does not
            // handle the message replies 0, which would otherwise match a button of id 0.
            const LRESULT id = SendMessageW(GetParent(hwnd_), DM_GETDEFID, 0, 0);
            if (HIWORD(id) == DC_HASDEFID && LOWORD(id) == GetDlgCtrlID(hwnd_))
                state->lVal |= STATE_SYSTEM_DEFAULT;
        }
        return result;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override
    {
        return standard_->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override
    {
        return standard_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override
    {
        return standard_->get_accKeyboardShortcut(child, shortcut);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return standard_->get_accFocus(child); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override
    {
        return standard_->get_accSelection(children);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override
    {
        return standard_->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG how, VARIANT child) override { return standard_->accSelect(how, child); }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override
    {
        return standard_->accLocation(left, top, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override
    {
        return standard_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override
    {
        return standard_->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        return standard_->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override
    {
        return standard_->put_accName(child, name);
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override
    {
        return standard_->put_accValue(child, value);
    }

    // IOleWindow
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override
    {
        return through<IOleWindow>(IID_IOleWindow, [&](IOleWindow* inner) { return inner->GetWindow(window); });
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL enter) override
    {
        return through<IOleWindow>(IID_IOleWindow,
                                   [&](IOleWindow* inner) { return inner->ContextSensitiveHelp(enter); });
    }

    // IEnumVARIANT: the standard object is its own enumerator, so its
    // position is kept there.
    HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* items, ULONG* fetched) override
    {
        return through<IEnumVARIANT>(IID_IEnumVARIANT,
                                     [&](IEnumVARIANT* inner) { return inner->Next(count, items, fetched); });
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override
    {
        return through<IEnumVARIANT>(IID_IEnumVARIANT, [&](IEnumVARIANT* inner) { return inner->Skip(count); });
    }
    HRESULT STDMETHODCALLTYPE Reset() override
    {
        return through<IEnumVARIANT>(IID_IEnumVARIANT, [&](IEnumVARIANT* inner) { return inner->Reset(); });
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** copy) override
    {
        return through<IEnumVARIANT>(IID_IEnumVARIANT, [&](IEnumVARIANT* inner) { return inner->Clone(copy); });
    }

private:
    // Private, so that the object can only live on the heap and end through Release.
    ~ControlAccessible() { standard_->Release(); }

    // Asks the standard object for the interface and gives the reference straight back: only the
    // answer matters here, and through() asks again when a method is called.
    bool offers(REFIID iid)
    {
        IUnknown* inner = nullptr;
        if (FAILED(standard_->QueryInterface(iid, reinterpret_cast<void**>(&inner))) || !inner)
            return false;
        inner->Release();
        return true;
    }

    // Runs `call` on the standard object's own `iid` interface, held just for that call, so no
    // extra pointer has to be stored or released by the destructor. `Interface` and `iid` must
    // name the same interface, since the pointer is cast without a check. Gives E_NOTIMPL when the
    // interface is not there.
    template <class Interface, class Call>
    HRESULT through(REFIID iid, Call call)
    {
        Interface* inner = nullptr;
        if (FAILED(standard_->QueryInterface(iid, reinterpret_cast<void**>(&inner))) || !inner)
            return E_NOTIMPL;
        const HRESULT result = call(inner);
        inner->Release();
        return result;
    }

    // The class must be checked besides the style: BS_PUSHBUTTON is 0, so a window of another
    // class with those low bits clear would pass the style test alone. Both push button types
    // count, which keeps the stored result right when the default moves from one button to another
    // and their styles are swapped.
    static bool is_push_button(HWND hwnd)
    {
        wchar_t name[16] = {};
        GetClassNameW(hwnd, name, 16);
        const LONG type = GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK;
        return lstrcmpiW(name, L"Button") == 0 && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON);
    }

    // Starts at 1 for the creator, which answer() gives up once the result has been made.
    LONG references_ = 1;
    HWND hwnd_;
    bool push_button_;
    IAccessible* standard_;
    std::wstring name_;
    // Refers to the static in Oleacc::get(), so it stays valid however long a client keeps the
    // object.
    const Oleacc& oleacc_;
};

// The answer to WM_GETOBJECT for the client object; 0 leaves it to the
// window's own procedure.
LRESULT answer(HWND hwnd, WPARAM wparam, const std::wstring& name)
{
    const Oleacc* oleacc = Oleacc::get();
    if (!oleacc || !com::ready())
        return 0;
    IAccessible* standard = nullptr;
    if (FAILED(oleacc->create_standard(hwnd, OBJID_CLIENT, accessible_iid, reinterpret_cast<void**>(&standard))) ||
        !standard)
        return 0;
    // From here the wrapper owns `standard`, so the single Release below frees both if no client
    // reference was made.
    auto* object = new ControlAccessible(hwnd, standard, name, *oleacc);
    const LRESULT result = oleacc->lresult_from_object(accessible_iid, wparam, static_cast<IAccessible*>(object));
    // The result holds its own reference when it succeeded.
    object->Release();
    // A failure comes back as a negative HRESULT. It is turned into 0 so that served_proc passes
    // the message on instead of returning an error code as if it were an object.
    return result > 0 ? result : 0;
}

// The property under this name holds the window's Served record, and its presence marks a window
// that is already subclassed.
constexpr wchar_t served_property[] = L"TalvaneAccessible";

// Belongs to the window once serve_window has succeeded, and is deleted by served_proc on
// WM_NCDESTROY.
struct Served {
    WNDPROC previous;
    std::wstring name;
};

LRESULT CALLBACK served_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto* served = static_cast<Served*>(GetPropW(hwnd, served_property));
    if (!served)
        return DefWindowProcW(hwnd, message, wparam, lparam);
    // Copied out because WM_NCDESTROY deletes the record before the final call below, which still
    // needs the former procedure.
    const WNDPROC previous = served->previous;
    switch (message) {
    // OBJID_CLIENT is -4. If the id arrives zero-extended in 64 bits it is 4294967292, which does
    // not equal -4; cut to a DWORD and read as a LONG, both forms give -4.
    case WM_GETOBJECT:
        // The object id comes as a DWORD in a wider parameter.
        if (static_cast<LONG>(static_cast<DWORD>(lparam)) == OBJID_CLIENT)
            if (const LRESULT result = answer(hwnd, wparam, served->name))
                return result;
        break;
    case WM_NCDESTROY:
        // WM_NCDESTROY is the last message a window gets, so the record can go now. The former
        // procedure still receives the message afterwards, for its own clean-up.
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        RemovePropW(hwnd, served_property);
        delete served;
        break;
    default:
        break;
    }
    return CallWindowProcW(previous, hwnd, message, wparam, lparam);
}

void serve_window(HWND hwnd, std::wstring_view name)
{
    // A window served before only gets the new name, used from the next request on. Subclassing it
    // again would store served_proc as its own predecessor, and the first message passed on would
    // recurse without end.
    if (auto* served = static_cast<Served*>(GetPropW(hwnd, served_property))) {
        served->name = name;
        return;
    }
    auto* served = new Served{nullptr, std::wstring(name)};
    // The property must be in place before the procedure is swapped: without it, served_proc hands
    // messages to DefWindowProcW and the control's own procedure is skipped.
    if (!SetPropW(hwnd, served_property, served)) {
        delete served;
        return;
    }
    // Call this on the window's own thread: `previous` is filled in only after served_proc is
    // installed, so no message may be handled in between.
    served->previous =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(served_proc)));
    // Without a former procedure the swap failed, so the property and the record are taken back
    // and the window is left as it was.
    if (!served->previous) {
        RemovePropW(hwnd, served_property);
        delete served;
    }
}

}  // namespace

// Can be called again to rename a control. A null or destroyed handle is ignored.
void serve_accessible_object(HWND control, std::wstring_view name)
{
    if (!control || !IsWindow(control))
        return;
    serve_window(control, name);
    COMBOBOXINFO combo{};
    combo.cbSize = sizeof combo;
    // The edit field of a combo box is a window of its own and is asked for its own accessible
    // object, so it needs the name too. For controls that are not combo boxes GetComboBoxInfo
    // fails and nothing more is done; where the item is the control itself, it has been served
    // already.
    if (GetComboBoxInfo(control, &combo) && combo.hwndItem && combo.hwndItem != control)
        serve_window(combo.hwndItem, name);
}

}  // namespace platform::win32
