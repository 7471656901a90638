// The three registry calls the program makes, with the shape and status
// codes of the Windows ones. Backends: platform/win32 (the real registry) and
// platform/posix (a read-only hive file standing in for HKEY_LOCAL_MACHINE).
#pragma once

#include <cstdint>
#include <string>

namespace platform {

using RegistryKey = void*;

inline constexpr std::int32_t hkey_local_machine = static_cast<std::int32_t>(0x80000002u);

inline constexpr std::uint32_t key_query_value = 0x0001;

inline constexpr std::uint32_t reg_sz = 1;
inline constexpr std::uint32_t reg_expand_sz = 2;
inline constexpr std::uint32_t reg_binary = 3;
inline constexpr std::uint32_t reg_dword = 4;

inline constexpr long error_success = 0;
inline constexpr long error_file_not_found = 2;
inline constexpr long error_access_denied = 5;
inline constexpr long error_more_data = 234;

class Registry {
public:
    virtual ~Registry() = default;

    // Opens `sub_key` below the predefined key `root`. On success `key`
    // holds a handle that close_key must be given.
    virtual long open_key(std::int32_t root, const std::string& sub_key, std::uint32_t options, std::uint32_t access,
                          RegistryKey& key) = 0;

    // Reads the value `name` into `data`, which holds `size` bytes. On
    // success `type` and `size` are the value's; when the data does not fit
    // the answer is error_more_data with `size` set to the size needed.
    virtual long query_value(RegistryKey key, const std::string& name, std::uint32_t& type, std::uint8_t* data,
                             std::uint32_t& size) = 0;

    virtual long close_key(RegistryKey key) = 0;
};

}  // namespace platform
