// Paths come from the registry in Windows form.
#pragma once

#include <algorithm>
#include <optional>
#include <string>

namespace platform::posix {

// `path` with each backslash read as the separator; none for an empty path
// or one with a NUL byte, which no system call could be given unchanged.
inline std::optional<std::string> native_path(const std::string& path)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        return std::nullopt;
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

}  // namespace platform::posix
