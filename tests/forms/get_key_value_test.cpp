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

// Number values as the registry may hold them when written with odd sizes:
// the digits have no width, so every size reads.
TEST_F(GetKeyValueTest, NumberValuesOfEverySize)
{
    struct Case {
        std::vector<std::uint8_t> bytes;
        const char* expected;
    } cases[] = {
        {{0x2A}, "42"},
        {{0x01, 0x02}, "513"},
        {{0x01, 0x00, 0x00, 0x00}, "1"},
        {{0x00, 0x00, 0x00, 0x00}, "0"},
        {{0x00}, "0"},                                   // nothing left once the zero is cut
        {{0x01, 0x00, 0x00, 0x00, 0x00, 0x00}, "1"},     // high zero bytes name nothing
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x00}, "4294967295"},  // the cut zero makes it fit
        {{0x00, 0x00, 0x00, 0x00, 0x01}, "4294967296"},
        {{1, 2, 3, 4, 5}, "21542142465"},
        {{0x01, 0x0A, 0x00, 0x00, 0x00, 0x0F}, "16492674419201"},  // small bytes inside a wide number
        {{0x00, 0xCA, 0x9A, 0x3B}, "1000000000"},
        {{0x00, 0x00, 0x64, 0xA7, 0xB3, 0xB6, 0xE0, 0x0D}, "1000000000000000000"},  // zeros inside the text
        {{0xFF, 0xFF, 0x63, 0xA7, 0xB3, 0xB6, 0xE0, 0x0D}, "999999999999999999"},
        {std::vector<std::uint8_t>(8, 0xFF), "18446744073709551615"},
        {{0, 0, 0, 0, 0, 0, 0, 0, 1}, "18446744073709551616"},
        {std::vector<std::uint8_t>(1024, 0x00), "0"},
    };
    for (const auto& c : cases) {
        platform.registry.put(key, "n", {platform::reg_dword, c.bytes});
        std::string value = "before";
        EXPECT_TRUE(read("n", value)) << c.bytes.size() << " bytes";
        EXPECT_EQ(value, c.expected) << c.bytes.size() << " bytes";
    }
    EXPECT_EQ(platform.registry.open_keys, 0);
}

// 2^bits - 1 in decimal, worked out another way than the reader's: a digit
// string doubled bits times, less one.
std::string all_ones(int bits)
{
    std::string digits = "1";  // lowest digit first
    for (int i = 0; i < bits; ++i) {
        int carry = 0;
        for (char& digit : digits) {
            const int twice = (digit - '0') * 2 + carry;
            digit = static_cast<char>('0' + twice % 10);
            carry = twice / 10;
        }
        if (carry)
            digits += '1';
    }
    --digits.front();  // a power of two ends in 2, 4, 8 or 6: nothing to borrow
    return {digits.rbegin(), digits.rend()};
}

TEST_F(GetKeyValueTest, AFullBufferOfOnesNamesItsNumberExactly)
{
    platform.registry.put(key, "n", {platform::reg_dword, std::vector<std::uint8_t>(1024, 0xFF)});
    std::string value;
    ASSERT_TRUE(read("n", value));
    EXPECT_EQ(value.size(), 2467u);
    EXPECT_EQ(value, all_ones(8192));
    EXPECT_EQ(value.substr(0, 30), "109074813561941592946298424473");  // as python3 writes 2**8192 - 1
    EXPECT_EQ(value.substr(value.size() - 30), "587661997186505665475715792895");
}

}  // namespace
