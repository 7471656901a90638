/*
 * Converts between a code page and UTF-16 in two calls, the first to measure and the second to
 * fill. to_wide() reports failure as no value; widen() and narrow() give an empty string instead,
 * so their callers cannot tell failure from empty input.
 */
#include <climits>

#include "platform/win32/text_convert.h"

namespace platform::win32 {

std::optional<std::wstring> to_wide(std::string_view text, UINT code_page)
{
    // The API treats a length of zero as an error, so empty text has to succeed here.
    if (text.empty())
        return std::wstring();
    if (text.size() > INT_MAX)
        return std::nullopt;
    const int length = static_cast<int>(text.size());
    const int wide_length = MultiByteToWideChar(code_page, 0, text.data(), length, nullptr, 0);
    if (wide_length <= 0)
        return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(wide_length), L'\0');
    if (MultiByteToWideChar(code_page, 0, text.data(), length, wide.data(), wide_length) != wide_length)
        return std::nullopt;
    return wide;
}

std::wstring widen(std::string_view utf8)
{
    return to_wide(utf8, CP_UTF8).value_or(std::wstring());
}

std::string narrow(std::wstring_view utf16)
{
    if (utf16.empty() || utf16.size() > INT_MAX)
        return {};
    const int length = static_cast<int>(utf16.size());
    // The length is passed explicitly, so no terminator is counted. One UTF-16 unit can need three
    // bytes, as the euro sign does.
    const int narrow_length = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, nullptr, 0, nullptr, nullptr);
    if (narrow_length <= 0)
        return {};
    std::string text(static_cast<std::size_t>(narrow_length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), length, text.data(), narrow_length, nullptr, nullptr);
    return text;
}

}  // namespace platform::win32
