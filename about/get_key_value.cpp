#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "about/form2.h"
#include "app/project1.h"
#include "platform/registry.h"

namespace {

class OpenKey {
public:
    OpenKey(platform::Registry& registry, platform::RegistryKey key) : registry_(registry), key_(key) {}
    ~OpenKey() { registry_.close_key(key_); }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

private:
    platform::Registry& registry_;
    platform::RegistryKey key_;
};

// The bytes are little-endian: read as hex digits from the last byte to the
// first, they name the number. Those digits have no width limit, so neither
// has the number, and no digits at all name 0.
std::string number_text(const std::uint8_t* bytes, std::size_t count)
{
    // Base 10^9 limbs, lowest first; each byte, highest first, multiplies by 256 and adds.
    constexpr std::uint32_t limb_base = 1000000000;
    std::vector<std::uint32_t> limbs{0};
    for (std::size_t i = count; i-- > 0;) {
        std::uint32_t carry = bytes[i];
        for (auto& limb : limbs) {
            const std::uint64_t sum = std::uint64_t{limb} * 256 + carry;
            limb = static_cast<std::uint32_t>(sum % limb_base);
            carry = static_cast<std::uint32_t>(sum / limb_base);
        }
        if (carry)
            limbs.push_back(carry);
    }
    std::string text = std::to_string(limbs.back());
    for (std::size_t i = limbs.size() - 1; i-- > 0;) {
        const std::string digits = std::to_string(limbs[i]);
        text.append(9 - digits.size(), '0').append(digits);
    }
    return text;
}

}  // namespace

bool Form2::GetKeyValue(const std::int32_t& KeyRoot, const std::string& KeyName, const std::string& SubKeyRef,
                        std::string& KeyVal)
{
    auto& registry = app_.services().registry;

    // Query access only: asking for more is refused to standard users below
    // HKEY_LOCAL_MACHINE, and this never writes.
    platform::RegistryKey handle = nullptr;
    if (registry.open_key(KeyRoot, KeyName, 0, platform::key_query_value, handle) != platform::error_success) {
        KeyVal.clear();
        return false;
    }
    OpenKey key(registry, handle);

    std::array<std::uint8_t, 1024> data{};
    std::uint32_t size = data.size();
    std::uint32_t type = 0;
    // One query: a value that does not fit counts as missing.
    if (registry.query_value(handle, SubKeyRef, type, data.data(), size) != platform::error_success ||
        size > data.size()) {
        KeyVal.clear();
        return false;
    }
    if (size == 0)
        throw std::invalid_argument("registry value has no data");

    const std::size_t kept = data[size - 1] == 0 ? size - 1 : size;
    switch (type) {
    case platform::reg_sz:
        KeyVal.assign(reinterpret_cast<const char*>(data.data()), kept);
        break;
    case platform::reg_dword:
        KeyVal = number_text(data.data(), kept);
        break;
    default:
        break;
    }
    return true;
}
