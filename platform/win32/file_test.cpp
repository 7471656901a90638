#include "platform/win32/text_convert.h"
#include "platform/win32/win32_backend.h"

namespace platform::win32 {

bool FileTest::file_exists(const std::string& path)
{
    // No wildcard may match some other file, and a NUL would cut the path short.
    if (path.empty() || path.find_first_of(std::string_view("*?\0", 3)) != std::string::npos)
        return false;
    const auto wide = to_wide(path, CP_ACP);
    if (!wide)
        return false;
    const DWORD attributes = GetFileAttributesW(wide->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    // An ordinary file, as a directory search with the normal mask finds it:
    // no directory, device, hidden or system file.
    constexpr DWORD not_ordinary =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    return (attributes & not_ordinary) == 0;
}

}  // namespace platform::win32
