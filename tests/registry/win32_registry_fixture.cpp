// The fixture on Windows: values go into the real registry under a key of
// this process's own, written with RegSetValueExA and removed afterwards.
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/win32/win32_backend.h"
#include "tests/registry/registry_fixture.h"

namespace registry_test {

namespace {

std::string error_text(const char* what, LSTATUS status)
{
    return std::string(what) + " failed with " + std::to_string(status);
}

class Win32RegistryFixture : public RegistryFixture {
public:
    // No parent shared between runs: one run deleting it while another
    // creates below it gets ERROR_KEY_DELETED.
    Win32RegistryFixture() : key_("SOFTWARE\\Talvane Registry Table " + std::to_string(GetCurrentProcessId()))
    {
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, key_.c_str());
        HKEY created = nullptr;
        const LSTATUS status = RegCreateKeyExA(HKEY_LOCAL_MACHINE, key_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                               &created, nullptr);
        if (status != ERROR_SUCCESS)
            throw std::runtime_error(error_text("RegCreateKeyExA", status));
        RegCloseKey(created);
    }

    ~Win32RegistryFixture() override { RegDeleteTreeA(HKEY_LOCAL_MACHINE, key_.c_str()); }

    std::string key() const override { return key_; }

    void put(const std::string& subkey, const std::string& name, std::uint32_t type,
             const std::vector<std::uint8_t>& bytes) override
    {
        const std::string path = subkey.empty() ? key_ : key_ + "\\" + subkey;
        HKEY key = nullptr;
        LSTATUS status =
            RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        if (status != ERROR_SUCCESS)
            throw std::runtime_error(error_text("RegCreateKeyExA", status));

        // RegSetValueExA adds a terminating zero to text whose next byte in
        // memory happens to be zero: the byte after the data is never zero.
        std::vector<BYTE> data(bytes.begin(), bytes.end());
        data.push_back(0xFF);
        const DWORD size = static_cast<DWORD>(bytes.size());
        status = RegSetValueExA(key, name.c_str(), 0, type, data.data(), size);
        if (status != ERROR_SUCCESS) {
            RegCloseKey(key);
            throw std::runtime_error(error_text("RegSetValueExA", status));
        }

        DWORD stored = 0;
        status = RegQueryValueExA(key, name.c_str(), nullptr, nullptr, nullptr, &stored);
        RegCloseKey(key);
        if (status != ERROR_SUCCESS)
            throw std::runtime_error(error_text("RegQueryValueExA", status));
        if (stored != size)
            throw std::runtime_error("the registry holds " + std::to_string(stored) + " bytes of value \"" + name +
                                     "\", not the " + std::to_string(size) + " written");
    }

    platform::Registry& registry() override { return registry_; }

private:
    std::string key_;
    platform::win32::Registry registry_;
};

}  // namespace

std::unique_ptr<RegistryFixture> make_registry_fixture()
{
    return std::make_unique<Win32RegistryFixture>();
}

}  // namespace registry_test
