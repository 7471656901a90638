// Used by tests/system/packages/test_msi.py: reads a shortcut with the shell's own link reader and
// prints what starting it runs, one "name=value" line each, in UTF-8. Exits 1 with a line on stderr
// if the file is no readable link.
#include <cstdio>
#include <string>
#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace {

void print(const char* name, const wchar_t* value)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, value, -1, nullptr, 0, nullptr, nullptr);
    std::string text(size > 0 ? size - 1 : 0, '\0');
    if (size > 1)
        WideCharToMultiByte(CP_UTF8, 0, value, -1, text.data(), size, nullptr, nullptr);
    std::printf("%s=%s\n", name, text.c_str());
}

int fail(const char* what)
{
    std::fprintf(stderr, "shortcut_info: %s\n", what);
    return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2)
        return fail("usage: shortcut_info LINK");
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return fail("COM did not start");
    int result = 1;
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        result = fail("no shell link object");
    else if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) ||
             FAILED(file->Load(argv[1], STGM_READ)))
        result = fail("not a readable shortcut");
    else {
        wchar_t target[MAX_PATH] = L"";
        wchar_t directory[MAX_PATH] = L"";
        wchar_t arguments[MAX_PATH] = L"";
        // A link without a file-system target (an advertised one) gives no path: print it empty.
        link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH);
        link->GetWorkingDirectory(directory, MAX_PATH);
        link->GetArguments(arguments, MAX_PATH);
        print("target", target);
        print("directory", directory);
        print("arguments", arguments);
        result = 0;
    }
    if (file)
        file->Release();
    if (link)
        link->Release();
    CoUninitialize();
    return result;
}
