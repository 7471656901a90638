// Stores registry values where the backend under test reads them, so that
// one table of cases runs against the hive file on Linux and the real
// registry on Windows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace registry_test {

class RegistryFixture {
public:
    virtual ~RegistryFixture() = default;

    // A key below HKEY_LOCAL_MACHINE that belongs to this fixture alone.
    virtual std::string key() const = 0;

    // Stores `bytes` exactly, with the given type, as value `name` of key()
    // (or of a subkey of it, given relative to key()).
    virtual void put(const std::string& subkey, const std::string& name, std::uint32_t type,
                     const std::vector<std::uint8_t>& bytes) = 0;

    virtual platform::Registry& registry() = 0;
};

std::unique_ptr<RegistryFixture> make_registry_fixture();

}  // namespace registry_test
