#include <cstdint>

#include "platform/win32/win32_backend.h"

namespace platform::win32 {

namespace {

// A predefined root handle is a 32-bit value that Windows sign-extends.
HKEY root_handle(std::int32_t root)
{
    return reinterpret_cast<HKEY>(static_cast<std::intptr_t>(root));
}

// The A API stops at a NUL, so such a name would reach some other key.
bool has_nul(const std::string& text)
{
    return text.find('\0') != std::string::npos;
}

}  // namespace

long Registry::open_key(std::int32_t root, const std::string& sub_key, std::uint32_t options, std::uint32_t access,
                        platform::RegistryKey& key)
{
    if (has_nul(sub_key))
        return ERROR_FILE_NOT_FOUND;
    HKEY opened = nullptr;
    const LSTATUS status = RegOpenKeyExA(root_handle(root), sub_key.c_str(), options, access, &opened);
    if (status == ERROR_SUCCESS)
        key = opened;
    return status;
}

long Registry::query_value(platform::RegistryKey key, const std::string& name, std::uint32_t& type, std::uint8_t* data,
                           std::uint32_t& size)
{
    if (has_nul(name))
        return ERROR_FILE_NOT_FOUND;
    DWORD value_type = 0;
    DWORD value_size = size;
    const LSTATUS status =
        RegQueryValueExA(static_cast<HKEY>(key), name.c_str(), nullptr, &value_type, data, &value_size);
    type = value_type;
    size = value_size;
    return status;
}

long Registry::close_key(platform::RegistryKey key)
{
    return RegCloseKey(static_cast<HKEY>(key));
}

}  // namespace platform::win32
