// The registry table: values as the registry holds them, read through
// GetKeyValue. The expected answers are the real registry's; the same file
// runs against the hive file on Linux and the registry on Windows, each with
// its own fixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "about/form2.h"
#include "app/project1.h"
#include "tests/forms/fakes.h"
#include "tests/registry/registry_fixture.h"

namespace {

std::vector<std::uint8_t> bytes(const std::string& text)
{
    // Two string iterators in braces pick the range constructor, as an iterator cannot become a
    // uint8_t. No terminating zero is added, and empty text gives no bytes.
    return {text.begin(), text.end()};
}

// Adds one byte to the length: with_zero(a1023) is 1024 bytes long, with_zero(a1024) is 1025.
std::vector<std::uint8_t> with_zero(const std::string& text)
{
    auto data = bytes(text);
    data.push_back(0);
    return data;
}

// Lowest byte first, as a REG_DWORD is stored, whatever the byte order of the machine: 0x00AB0C01
// becomes 01 0C AB 00.
std::vector<std::uint8_t> number(std::uint32_t n)
{
    return {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n >> 16),
            static_cast<std::uint8_t>(n >> 24)};
}

// `size` bytes of which only the lowest is not zero.
std::vector<std::uint8_t> number_of(std::size_t size, std::uint8_t lowest)
{
    std::vector<std::uint8_t> data(size, 0);
    // front() needs an element, so size must be at least 1.
    data.front() = lowest;
    return data;
}

// What the call itself does: returns true, returns false, or throws std::invalid_argument. Whether
// KeyVal changes is a separate question, answered by `after`: a binary value counts as read and
// still leaves KeyVal alone.
enum class Outcome { read, not_read, raises };

// One row: what is stored, what is asked for, and the answer. The last four members have defaults,
// so a row names a place only when it differs from "value" directly in the fixture's key. They are
// filled by position, the read side before the stored side.
struct TableCase {
    const char* what;
    std::uint32_t type;
    std::vector<std::uint8_t> stored;  // as value "value" of the fixture's key
    // Rows that start from "before" can tell a KeyVal that was emptied from one that was never
    // touched.
    std::string before;                // KeyVal going in
    Outcome outcome;
    std::string after;          // KeyVal coming out
    std::string read_key = "";  // below the fixture's key
    std::string read_name = "value";
    std::string stored_key = "";
    std::string stored_name = "value";
};

// googletest builds a new object for each case, so no case sees a value stored by another. The
// order of the members matters: services calls fixture->registry() while it is being initialised,
// so fixture must come first, and app is built last from services and destroyed before everything
// it was given.
class RegistryTableTest : public ::testing::TestWithParam<TableCase> {
protected:
    std::unique_ptr<registry_test::RegistryFixture> fixture = registry_test::make_registry_fixture();
    fakes::FakeWindowSystem windows;
    fakes::FakeProcesses processes;
    fakes::FakeFiles files;
    platform::Services services{windows, fixture->registry(), processes, files};
    Project1 app{services};
};

// Stores the row's value, opens the form and asks it for the value through GetKeyValue, then
// checks both the outcome and the text left in KeyVal.
TEST_P(RegistryTableTest, GetKeyValueAnswersAsTheRegistryDoes)
{
    const TableCase& c = GetParam();
    fixture->put(c.stored_key, c.stored_name, c.type, c.stored);
    app.show<Form2>();
    Form2* form = app.loaded<Form2>();
    // Stops the case here, since the calls below go through this pointer.
    ASSERT_NE(form, nullptr);

    // An empty read_key adds no backslash, so the path names the fixture's key itself;
    // "Sub\\Deeper" is appended after one separator.
    const std::string key = fixture->key() + (c.read_key.empty() ? "" : "\\" + c.read_key);
    // A copy, because GetKeyValue writes to its last argument and the row is const.
    std::string value = c.before;
    switch (c.outcome) {
    case Outcome::read:
        EXPECT_TRUE(form->GetKeyValue(platform::hkey_local_machine, key, c.read_name, value));
        break;
    case Outcome::not_read:
        EXPECT_FALSE(form->GetKeyValue(platform::hkey_local_machine, key, c.read_name, value));
        break;
    case Outcome::raises:
        EXPECT_THROW(form->GetKeyValue(platform::hkey_local_machine, key, c.read_name, value), std::invalid_argument);
        break;
    }
    // Checked for all three outcomes: a value not read must leave KeyVal empty, and a raise must
    // leave it as it was.
    EXPECT_EQ(value, c.after);
}

// These must stay above the table, which copies them while it is built: objects of one source file
// are initialised from top to bottom.
const std::string a1023(1023, 'a');
const std::string a1024(1024, 'a');

// The lambda takes unsigned char because std::toupper is undefined for negative values other than
// EOF.
std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// The limit is 1024 stored bytes, terminating zero included: a1023 with its zero fits, a1024 with
// its zero does not. Numbers use all their stored bytes, lowest first, not just four: eight bytes
// of FF give 18446744073709551615, and 2A followed by 1023 zeros gives 42. In 0x00AB0C01 the sum
// is 171 * 65536 + 12 * 256 + 1 = 11209729. A value of no bytes raises for text, binary and number
// alike.
const TableCase table[] = {
    {"text_with_terminating_zero", platform::reg_sz, with_zero("C:\\Tools\\x.exe"), "", Outcome::read,
     "C:\\Tools\\x.exe"},
    {"text_without_terminating_zero", platform::reg_sz, bytes("C:\\Tools\\x.exe"), "", Outcome::read,
     "C:\\Tools\\x.exe"},
    {"one_zero_byte_is_empty_text", platform::reg_sz, {0}, "before", Outcome::read, ""},
    {"zero_bytes_raise", platform::reg_sz, {}, "before", Outcome::raises, "before"},
    {"zero_bytes_of_binary_raise", platform::reg_binary, {}, "before", Outcome::raises, "before"},
    {"exactly_1024_bytes_with_zero", platform::reg_sz, with_zero(a1023), "", Outcome::read, a1023},
    {"exactly_1024_bytes_without_zero", platform::reg_sz, bytes(a1024), "", Outcome::read, a1024},
    {"1025_bytes_with_zero", platform::reg_sz, with_zero(a1024), "before", Outcome::not_read, ""},
    {"1025_bytes_without_zero", platform::reg_sz, bytes(a1024 + "a"), "before", Outcome::not_read, ""},
    {"missing_key", platform::reg_sz, with_zero("x"), "before", Outcome::not_read, "", "Missing"},
    {"missing_value", platform::reg_sz, with_zero("x"), "before", Outcome::not_read, "", "", "other"},
    {"missing_value_named_like_a_subkey", platform::reg_sz, with_zero("x"), "before", Outcome::not_read, "", "", "Sub",
     "Sub"},
    {"expandable_text_leaves_keyval", platform::reg_expand_sz, with_zero("%SystemRoot%\\x.exe"), "before",
     Outcome::read, "before"},
    {"binary_leaves_keyval", platform::reg_binary, {1, 2, 3}, "before", Outcome::read, "before"},
    {"number_one", platform::reg_dword, number(0x00000001), "", Outcome::read, "1"},
    {"number_with_small_bytes_inside", platform::reg_dword, number(0x00AB0C01), "", Outcome::read, "11209729"},
    {"number_all_ones", platform::reg_dword, number(0xFFFFFFFF), "", Outcome::read, "4294967295"},
    {"number_whose_highest_byte_is_zero", platform::reg_dword, number(0x00FFFFFF), "", Outcome::read, "16777215"},
    {"number_with_only_the_highest_byte", platform::reg_dword, number(0x7F000000), "", Outcome::read, "2130706432"},
    {"number_zero", platform::reg_dword, number(0), "before", Outcome::read, "0"},
    {"number_of_one_zero_byte", platform::reg_dword, {0}, "before", Outcome::read, "0"},
    {"number_of_six_bytes", platform::reg_dword, {1, 0, 0, 0, 0, 0}, "", Outcome::read, "1"},
    {"number_of_eight_bytes", platform::reg_dword, std::vector<std::uint8_t>(8, 0xFF), "", Outcome::read,
     "18446744073709551615"},
    {"number_filling_the_buffer", platform::reg_dword, number_of(1024, 0x2A), "", Outcome::read, "42"},
    {"number_past_the_buffer", platform::reg_dword, number_of(1025, 0x2A), "before", Outcome::not_read, ""},
    {"number_of_no_bytes_raises", platform::reg_dword, {}, "before", Outcome::raises, "before"},
    {"value_name_in_other_case", platform::reg_sz, with_zero("x"), "", Outcome::read, "x", "", "VALUE"},
    {"value_name_with_a_backslash_and_a_quote", platform::reg_sz, with_zero("x"), "", Outcome::read, "x", "",
     "a\\b\"c", "", "a\\b\"c"},
    {"default_value", platform::reg_sz, with_zero("default"), "", Outcome::read, "default", "", "", "", ""},
    {"value_of_a_subkey", platform::reg_sz, with_zero("deep"), "", Outcome::read, "deep", "Sub\\Deeper", "value",
     "Sub\\Deeper"},
    {"subkey_in_other_case", platform::reg_sz, with_zero("deep"), "", Outcome::read, "deep", "SUB\\deeper", "value",
     "Sub\\Deeper"},
    {"parent_of_the_value_has_no_such_value", platform::reg_sz, with_zero("deep"), "before", Outcome::not_read, "", "",
     "value", "Sub"},
};

// The `what` of a row becomes the test's name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, RegistryTableTest, ::testing::ValuesIn(table),
                         [](const auto& info) { return std::string(info.param.what); });

// The whole key path in another case, root path included.
TEST(RegistryCaseTest, KeyPathMatchesInAnyCase)
{
    // Declared first so that it outlives services and app, which use its registry.
    auto fixture = registry_test::make_registry_fixture();
    fixture->put("", "PATH", platform::reg_sz, with_zero("tool"));
    fakes::FakeWindowSystem windows;
    fakes::FakeProcesses processes;
    fakes::FakeFiles files;
    platform::Services services{windows, fixture->registry(), processes, files};
    Project1 app{services};
    app.show<Form2>();

    std::string value;
    // Both the key path and the value name differ in case from what was stored.
    EXPECT_TRUE(app.loaded<Form2>()->GetKeyValue(platform::hkey_local_machine, upper(fixture->key()), "path", value));
    EXPECT_EQ(value, "tool");
}

}  // namespace
