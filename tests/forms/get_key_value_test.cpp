// How the reader treats the registry it is given: access asked for, keys
// closed on every way out, and the number values. The answers of a real
// registry are checked by the registry table tests.
#include <gtest/gtest.h>

#include <stdexcept>

#include "about/form2.h"
#include "app/project1.h"
#include "tests/forms/fakes.h"

namespace {

const std::string key = "SOFTWARE\\Test";

class GetKeyValueTest : public ::testing::Test {
protected:
    void SetUp() override { app.show<Form2>(); }

    bool read(const std::string& name, std::string& value)
    {
        return app.loaded<Form2>()->GetKeyValue(platform::hkey_local_machine, key, name, value);
    }

    fakes::FakePlatform platform;
    Project1 app{platform.services};
};

TEST_F(GetKeyValueTest, AsksForReadAccessOnly)
{
    platform.registry.put_text(key, "v", "x");
    std::string value;
    read("v", value);
    EXPECT_EQ(platform.registry.access_masks, std::vector<std::uint32_t>{platform::key_query_value});
}

TEST_F(GetKeyValueTest, ClosesTheKeyOnEveryWayOut)
{
    platform.registry.put_text(key, "text", "x");
    platform.registry.put(key, "empty", {platform::reg_sz, {}});
    platform.registry.put(key, "big", {platform::reg_binary, std::vector<std::uint8_t>(1025, 'a')});
    std::string value;

    EXPECT_TRUE(read("text", value));
    EXPECT_FALSE(read("missing", value));
    EXPECT_FALSE(read("big", value));
    EXPECT_THROW(read("empty", value), std::invalid_argument);

    EXPECT_EQ(platform.registry.open_keys, 0);
}

TEST_F(GetKeyValueTest, RefusedKeyGivesFalseAndEmptyText)
{
    platform.registry.put_text(key, "v", "x");
    platform.registry.refuse(key);
    std::string value = "before";

    EXPECT_FALSE(read("v", value));
    EXPECT_EQ(value, "");
}

TEST_F(GetKeyValueTest, ZeroByteValueLeavesKeyValAlone)
{
    platform.registry.put(key, "empty", {platform::reg_dword, {}});
    std::string value = "before";
    EXPECT_THROW(read("empty", value), std::invalid_argument);
    EXPECT_EQ(value, "before");
}

// Number values as the registry may hold them when written with odd sizes.
TEST_F(GetKeyValueTest, NumberValuesOfEverySize)
{
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* expected;  // null: an error is raised
    } cases[] = {
        {{0x2A}, "42"},
        {{0x01, 0x02}, "513"},
        {{0x01, 0x00, 0x00, 0x00}, "1"},
        {{0x00, 0x00, 0x00, 0x00}, "0"},
        {{0x00}, nullptr},                               // nothing left once the zero is cut
        {{1, 2, 3, 4, 5}, nullptr},                      // wider than 32 bits
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x00}, "4294967295"},  // the cut zero makes it fit
    };
    for (const auto& c : cases) {
        platform.registry.put(key, "n", {platform::reg_dword, c.bytes});
        std::string value = "before";
        if (c.expected) {
            EXPECT_TRUE(read("n", value));
            EXPECT_EQ(value, c.expected);
        }
        else {
            EXPECT_ANY_THROW(read("n", value)) << c.bytes.size() << " bytes";
            EXPECT_EQ(value, "before");
        }
    }
    EXPECT_EQ(platform.registry.open_keys, 0);
}

}  // namespace
