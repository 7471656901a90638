// HKEY_LOCAL_MACHINE read from a hive file (see hive.h), for the platforms
// that have no registry. Read-only: a key opened for writing is refused.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/posix/hive.h"
#include "platform/registry.h"

namespace platform::posix {

class HiveRegistry : public Registry {
public:
    explicit HiveRegistry(std::string hive_path);
    ~HiveRegistry() override;
    HiveRegistry(const HiveRegistry&) = delete;
    HiveRegistry& operator=(const HiveRegistry&) = delete;

    // Reads the file afresh on every call, so that an edit counts at the
    // next open. Any root but HKEY_LOCAL_MACHINE, a missing key, and a hive
    // that is missing, unreadable, not a regular file or malformed answer
    // error_file_not_found, as does one that someone other than root or this
    // process's user could have written (hive_trust.h); write access to a key
    // that exists answers error_access_denied.
    long open_key(std::int32_t root, const std::string& sub_key, std::uint32_t options, std::uint32_t access,
                  RegistryKey& key) override;
    long query_value(RegistryKey key, const std::string& name, std::uint32_t& type, std::uint8_t* data,
                     std::uint32_t& size) override;
    long close_key(RegistryKey key) override;

private:
    struct OpenKey {
        std::shared_ptr<const Hive> hive;  // as it was read when the key was opened
        HiveKeyRef key;
    };

    std::string path_;
    std::map<const void*, std::unique_ptr<OpenKey>> open_;
};

// The hive file the running program reads: TALVANE_HKLM_HIVE if the build fixed one, else the one its own
// install put down (hive_location.h).
std::string default_hive_path();

}  // namespace platform::posix
