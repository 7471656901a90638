// The fixture on Linux: every put rewrites a hive file of hex(N) lists, read
// through the HiveRegistry as the program would read it.
#include <cstdio>
#include <filesystem>
#include <map>
#include <utility>

#include "platform/posix/hive_registry.h"
#include "tests/registry/registry_fixture.h"
#include "tests/support/files.h"
#include "tests/support/hive_text.h"

namespace registry_test {

namespace {

namespace fs = std::filesystem;

class PosixRegistryFixture : public RegistryFixture {
public:
    PosixRegistryFixture() { write(); }

    std::string key() const override { return "SOFTWARE\\Talvane Tests\\Registry Table"; }

    void put(const std::string& subkey, const std::string& name, std::uint32_t type,
             const std::vector<std::uint8_t>& bytes) override
    {
        const std::string path = subkey.empty() ? key() : key() + "\\" + subkey;
        keys_[path][name] = {type, bytes};
        write();
    }

    platform::Registry& registry() override { return registry_; }

private:
    // REGEDIT4, so that the bytes of text values are kept exactly; lines of
    // 16 bytes, so that long values go through the continuations.
    void write() const
    {
        std::string text = "REGEDIT4\r\n";
        for (const auto& [path, values] : keys_) {
            text += "\r\n[HKEY_LOCAL_MACHINE\\" + path + "]\r\n";
            for (const auto& [name, value] : values) {
                char type[16];
                std::snprintf(type, sizeof type, "=hex(%x):", static_cast<unsigned>(value.first));
                text += (name.empty() ? std::string("@") : test_support::hive_quoted(name)) + type;
                for (std::size_t i = 0; i < value.second.size(); ++i) {
                    char byte[4];
                    std::snprintf(byte, sizeof byte, "%02x", value.second[i]);
                    text += byte;
                    if (i + 1 < value.second.size())
                        text += (i % 16 == 15) ? ",\\\r\n  " : ",";
                }
                text += "\r\n";
            }
        }
        test_support::write_file(hive_path(), text);
    }

    fs::path hive_path() const { return dir_ / "hklm.reg"; }

    test_support::TempDir dir_;
    std::map<std::string, std::map<std::string, std::pair<std::uint32_t, std::vector<std::uint8_t>>>> keys_;
    platform::posix::HiveRegistry registry_{hive_path().string()};
};

}  // namespace

std::unique_ptr<RegistryFixture> make_registry_fixture()
{
    return std::make_unique<PosixRegistryFixture>();
}

}  // namespace registry_test
