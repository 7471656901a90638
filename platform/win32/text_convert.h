// Text crosses into the W API as UTF-16: layouts are UTF-8, registry text is
// in the system code page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/win32/win32_backend.h"

namespace platform::win32 {

// Nothing when the text is not valid in that code page.
std::optional<std::wstring> to_wide(std::string_view text, UINT code_page);

}  // namespace platform::win32
