// The hive file format: what each construct stores, and that every kind of
// bad input rejects the whole file with the line at fault, never a crash.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/hive.h"
#include "platform/registry.h"

namespace {

using platform::posix::HiveValue;
using platform::posix::parse_hive;
using platform::posix::ParsedHive;

// The length comes from the view, not from a terminating zero, so a file with a NUL inside it
// reaches the parser whole.
ParsedHive parse(std::string_view text)
{
    return parse_hive({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// Writes each UTF-16 unit low byte first behind the FF FE mark, so U+00FC becomes FC 00. Units are
// not checked or paired, which lets the tests below write a NUL or half a surrogate pair into a
// file.
std::vector<std::uint8_t> utf16le(std::u16string_view text)
{
    std::vector<std::uint8_t> bytes{0xFF, 0xFE};
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

// The value expected for quoted text: type reg_sz and the bytes with one zero after them.
// text("x") holds 78 00, and text("") holds a single zero, which is not the same as a value
// without bytes.
HiveValue text(std::string_view content)
{
    HiveValue value{platform::reg_sz, {content.begin(), content.end()}};
    value.data.push_back(0);
    return value;
}

const std::string v5 = "Windows Registry Editor Version 5.00\n";
const std::string v4 = "REGEDIT4\n";
const std::string key = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\n";

// One file and one lookup in it. The file has to parse even when expected is empty: that means a
// well-formed file without such a value, not a rejected one.
struct ValueCase {
    const char* what;
    std::string file;
    std::string path;  // where to look, below HKEY_LOCAL_MACHINE
    std::string name;
    std::optional<HiveValue> expected;  // none: no such value
};

// Adds nothing to its base, but gives the table below a fixture of its own, so that value cases
// and rejected files run through different test bodies.
class HiveValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(HiveValueTest, StoresWhatTheFileSays)
{
    const auto& c = GetParam();
    const ParsedHive parsed = parse(c.file);
    // ASSERT rather than EXPECT, because the next statement dereferences the hive; the message
    // shows which line the parser objected to.
    ASSERT_TRUE(parsed.hive) << "line " << parsed.error.line << ": " << parsed.error.message;
    const auto found = parsed.hive->find(c.path, c.name);
    // A case without an expected value ends here, before the checks that need a found one.
    if (!c.expected) {
        EXPECT_FALSE(found);
        return;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(found->type, c.expected->type);
    EXPECT_EQ(found->data, c.expected->data);
}

// Worked examples: dword:00ab0c01 is stored low byte first as 01 0C AB 00. Under the version 5
// header hex(2):25,00,fc,00,00,00 is read as the units 0025, 00FC and 0000 and stored as UTF-8, 25
// C3 BC 00, while under REGEDIT4 the bytes of hex(1):41,42 are kept as they are, with no zero
// added. Where a name is set twice, in whatever case, the later value counts.
const ValueCase value_cases[] = {
    {"text_keeps_its_terminating_zero", v5 + key + "\"PATH\"=\"/usr/bin/tool\"\n", "SOFTWARE\\Test", "PATH",
     text("/usr/bin/tool")},
    {"backslash_escape", v5 + key + R"("PATH"="C:\\Tools\\x.exe")" + "\n", "SOFTWARE\\Test", "PATH",
     text("C:\\Tools\\x.exe")},
    {"quote_escape", v5 + key + R"("a"="say \"hi\"")" + "\n", "SOFTWARE\\Test", "a", text("say \"hi\"")},
    {"escapes_in_the_name", v5 + key + R"("we\"ird\\name"="x")" + "\n", "SOFTWARE\\Test", "we\"ird\\name", text("x")},
    {"empty_text", v5 + key + "\"e\"=\"\"\n", "SOFTWARE\\Test", "e", text("")},
    {"at_sign_is_the_default_value", v5 + key + "@=\"default\"\n", "SOFTWARE\\Test", "", text("default")},
    {"dword_little_endian", v5 + key + "\"n\"=dword:00ab0c01\n", "SOFTWARE\\Test", "n",
     HiveValue{platform::reg_dword, {0x01, 0x0C, 0xAB, 0x00}}},
    {"dword_with_fewer_digits", v5 + key + "\"n\"=dword:1\n", "SOFTWARE\\Test", "n",
     HiveValue{platform::reg_dword, {0x01, 0x00, 0x00, 0x00}}},
    {"dword_upper_case", v5 + key + "\"n\"=DWORD:FFFFFFFF\n", "SOFTWARE\\Test", "n",
     HiveValue{platform::reg_dword, {0xFF, 0xFF, 0xFF, 0xFF}}},
    {"hex_is_binary", v5 + key + "\"b\"=hex:de,ad,BE,ef\n", "SOFTWARE\\Test", "b",
     HiveValue{platform::reg_binary, {0xDE, 0xAD, 0xBE, 0xEF}}},
    {"hex_without_bytes", v5 + key + "\"b\"=hex:\n", "SOFTWARE\\Test", "b", HiveValue{platform::reg_binary, {}}},
    {"hex_n_sets_the_type", v5 + key + "\"q\"=hex(b):01,00,00,00,00,00,00,80\n", "SOFTWARE\\Test", "q",
     HiveValue{0xB, {0x01, 0, 0, 0, 0, 0, 0, 0x80}}},
    {"hex_0_without_bytes", v5 + key + "\"z\"=hex(0):\n", "SOFTWARE\\Test", "z", HiveValue{0, {}}},
    {"regedit4_keeps_text_bytes_exactly", v4 + key + "\"t\"=hex(1):41,42\n", "SOFTWARE\\Test", "t",
     HiveValue{platform::reg_sz, {0x41, 0x42}}},
    {"version5_text_bytes_are_utf16", v5 + key + "\"t\"=hex(2):25,00,fc,00,00,00\n", "SOFTWARE\\Test", "t",
     HiveValue{platform::reg_expand_sz, {'%', 0xC3, 0xBC, 0x00}}},
    {"version5_binary_stays_bytes", v5 + key + "\"b\"=hex:25,00,fc\n", "SOFTWARE\\Test", "b",
     HiveValue{platform::reg_binary, {0x25, 0x00, 0xFC}}},
    {"continued_byte_list", v5 + key + "\"b\"=hex:01,02,\\\n  03,04,\\\n\t05\n\"after\"=\"x\"\n", "SOFTWARE\\Test", "b",
     HiveValue{platform::reg_binary, {1, 2, 3, 4, 5}}},
    {"continued_right_after_the_colon", v5 + key + "\"b\"=hex(3):\\\n  0a,0b\n", "SOFTWARE\\Test", "b",
     HiveValue{platform::reg_binary, {0x0A, 0x0B}}},
    {"line_after_a_continued_list_is_read", v5 + key + "\"b\"=hex:01,\\\n  02\n\"after\"=\"x\"\n", "SOFTWARE\\Test",
     "after", text("x")},
    {"comments_everywhere",
     v5 + "; about this file\n" + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test] ; the key\n" + "  ; indented\n" +
         "\"a\"=\"x;y\" ; the semicolon inside quotes is text\n" + "\"n\"=dword:00000002 ; two\n",
     "SOFTWARE\\Test", "a", text("x;y")},
    {"bracket_in_a_comment_after_the_section", v5 + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test] ; see [x]\n\"a\"=\"x\"\n",
     "SOFTWARE\\Test", "a", text("x")},
    {"bracket_in_a_key_name", v5 + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Te]st]\n\"a\"=\"x\"\n", "SOFTWARE\\Te]st", "a",
     text("x")},
    {"comment_after_a_dword", v5 + key + "\"n\"=dword:00000002 ; two\n", "SOFTWARE\\Test", "n",
     HiveValue{platform::reg_dword, {2, 0, 0, 0}}},
    {"key_path_in_any_case", v5 + "[hkey_local_machine\\Software\\TEST]\n\"a\"=\"x\"\n", "SOFTWARE\\test", "a",
     text("x")},
    {"value_name_in_any_case", v5 + key + "\"Path\"=\"x\"\n", "SOFTWARE\\Test", "PATH", text("x")},
    {"names_differing_in_case_are_one_value", v5 + key + "\"path\"=\"first\"\n\"PATH\"=\"second\"\n", "SOFTWARE\\Test",
     "Path", text("second")},
    {"sections_of_one_key_merge",
     v5 + key + "\"a\"=\"x\"\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\n" + key + "\"b\"=\"y\"\n", "SOFTWARE\\Test", "a",
     text("x")},
    {"minus_removes_a_value", v5 + key + "\"a\"=\"x\"\n\"a\"=-\n", "SOFTWARE\\Test", "a", std::nullopt},
    {"other_roots_are_ignored", v5 + "[HKEY_CURRENT_USER\\SOFTWARE\\Test]\n\"a\"=\"x\"\n", "SOFTWARE\\Test", "a",
     std::nullopt},
    {"root_prefix_is_not_the_root", v5 + "[HKEY_LOCAL_MACHINEX\\SOFTWARE\\Test]\n\"a\"=\"x\"\n", "SOFTWARE\\Test", "a",
     std::nullopt},
    {"deletion_sections_are_ignored",
     v5 + key + "\"a\"=\"kept\"\n[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\n\"a\"=\"not stored\"\n", "SOFTWARE\\Test", "a",
     text("kept")},
    {"values_of_the_root", v5 + "[HKEY_LOCAL_MACHINE]\n\"a\"=\"x\"\n", "", "a", text("x")},
    {"crlf_lines",
     "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\r\n"
     "\"b\"=hex:01,\\\r\n  02\r\n",
     "SOFTWARE\\Test", "b", HiveValue{platform::reg_binary, {1, 2}}},
    {"no_newline_at_the_end", v5 + key + "\"a\"=\"x\"", "SOFTWARE\\Test", "a", text("x")},
    {"blanks_around_the_equals_sign", v5 + key + "\"a\" = \"x\"\n", "SOFTWARE\\Test", "a", text("x")},
    {"utf8_text_stays_utf8",
     v5 + key +
         "\"a\"=\"Gr\xC3\xBC\xC3\x9F"
         "e\"\n",
     "SOFTWARE\\Test", "a",
     text("Gr\xC3\xBC\xC3\x9F"
          "e")},
    {"utf8_byte_order_mark_is_skipped", "\xEF\xBB\xBF" + v4 + key + "\"a\"=\"x\"\n", "SOFTWARE\\Test", "a", text("x")},
    {"missing_value", v5 + key + "\"a\"=\"x\"\n", "SOFTWARE\\Test", "b", std::nullopt},
};

// The what strings become part of the test names, so they must be unique in the table and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Values, HiveValueTest, ::testing::ValuesIn(value_cases),
                         [](const auto& info) { return std::string(info.param.what); });

// Takes one UTF-16 file through both places where units turn into UTF-8: the text of the file
// itself, and the bytes of a hex(1) value inside it.
TEST(HiveTest, RegistryEditorUtf16FileBecomesUtf8)
{
    // Backslashes are doubled twice, once for C++ and once for the hive: the four before Tools are
    // two in the file and one in the stored path.
    const auto bytes = utf16le(u"Windows Registry Editor Version 5.00\r\n\r\n"
                               u"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Gr\u00fc\u00dfe]\r\n"
                               u"\"PATH\"=\"C:\\\\Tools\\\\\u00fcber \U0001F600.exe\"\r\n"
                               u"\"wide\"=hex(1):41,00,3d,d8,00,de,00,00\r\n");
    const ParsedHive parsed = parse_hive(bytes);
    ASSERT_TRUE(parsed.hive) << parsed.error.message;

    // The key is looked up with its ASCII letters in another case and the bytes of the other
    // letters unchanged. The literal is split because E is a hex digit and would otherwise be
    // taken into the \x9F escape.
    const auto path = parsed.hive->find("SOFTWARE\\GR\xC3\xBC\xC3\x9F"
                                              "E",
                                              "path");
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, text("C:\\Tools\\\xC3\xBC"
                          "ber \xF0\x9F\x98\x80.exe"));

    // The list is the units 0041, D83D, DE00 and 0000. The middle two are a surrogate pair for
    // U+1F600, four bytes in UTF-8, and the last becomes the zero that text() adds.
    const auto wide = parsed.hive->find("SOFTWARE\\Gr\xC3\xBC\xC3\x9F"
                                              "e",
                                              "wide");
    ASSERT_TRUE(wide);
    EXPECT_EQ(*wide, text("A\xF0\x9F\x98\x80"));
}

// Case is ignored for ASCII letters only. C3 BC and C3 9C are the small and the capital form of
// one letter, yet they name different values.
TEST(HiveTest, NonAsciiLettersMatchOnlyInTheirOwnCase)
{
    const ParsedHive parsed = parse(v5 + key + "\"\xC3\xBC\"=\"x\"\n");
    ASSERT_TRUE(parsed.hive);
    EXPECT_TRUE(parsed.hive->find("SOFTWARE\\Test", "\xC3\xBC"));
    EXPECT_FALSE(parsed.hive->find("SOFTWARE\\Test", "\xC3\x9C"));
}

// A section for A\B\C makes A and A\B exist too, as keys that can be found but hold no values.
TEST(HiveTest, ParentsOfAKeyExistWithoutValues)
{
    const ParsedHive parsed = parse(v5 + "[HKEY_LOCAL_MACHINE\\A\\B\\C]\n\"v\"=\"x\"\n");
    ASSERT_TRUE(parsed.hive);
    // The empty path is HKEY_LOCAL_MACHINE itself; the other two also check that parents are found
    // in any case.
    for (const char* path : {"", "a", "A\\b"}) {
        const auto found = parsed.hive->find(path);
        ASSERT_TRUE(found) << path;
        EXPECT_THAT(parsed.hive->value_names(*found), ::testing::IsEmpty()) << path;
    }
    EXPECT_THAT(parsed.hive->value_names(*parsed.hive->find("A\\B\\C")), ::testing::ElementsAre("v"));
    // Paths are matched whole and from the root: nothing exists below the last key, B is not found
    // without its parent, and a backslash at the end leaves an empty last name that matches no
    // key.
    EXPECT_FALSE(parsed.hive->find("A\\B\\C\\D"));
    EXPECT_FALSE(parsed.hive->find("B"));
    EXPECT_FALSE(parsed.hive->find("A\\B\\"));
    EXPECT_FALSE(parsed.hive->find("A\\"));
}

// A hive may be empty, but its root key is still there to be found. The last two files show that
// the header needs no line end and may have blanks after it.
TEST(HiveTest, HeaderAloneIsAnEmptyHive)
{
    for (const std::string& file : {v5, v4, std::string("REGEDIT4"), std::string("REGEDIT4  \r\n")}) {
        const ParsedHive parsed = parse(file);
        ASSERT_TRUE(parsed.hive) << file;
        ASSERT_TRUE(parsed.hive->find(""));
        EXPECT_THAT(parsed.hive->value_names(*parsed.hive->find("")), ::testing::IsEmpty());
    }
}

// A file that must be refused, with the line the error has to name.
struct BadCase {
    const char* what;
    std::string file;
    // Counted from 1. 0 stands for a fault of the file as a whole, such as UTF-16 of an odd number
    // of bytes.
    std::size_t line;
};

class HiveRejectTest : public ::testing::TestWithParam<BadCase> {};

// Checks that one bad line leaves no hive at all, even where the lines before it were well formed,
// and that the error carries both the line and some message.
TEST_P(HiveRejectTest, RejectsTheWholeFileAtTheLineAtFault)
{
    const auto& c = GetParam();
    const ParsedHive parsed = parse(c.file);
    EXPECT_FALSE(parsed.hive);
    EXPECT_EQ(parsed.error.line, c.line);
    EXPECT_FALSE(parsed.error.message.empty());
}

const BadCase bad_cases[] = {
    {"empty_file", "", 1},
    {"no_header", key + "\"a\"=\"x\"\n", 1},
    {"unknown_header", "Windows Registry Editor Version 4.00\n" + key, 1},
    {"header_not_on_the_first_line", "\n" + v5 + key, 1},
    {"value_before_any_section", v5 + "\"a\"=\"x\"\n", 2},
    {"stray_line", v5 + key + "PATH=x\n", 3},
    {"section_without_closing_bracket", v5 + "[HKEY_LOCAL_MACHINE\\SOFTWARE\n", 2},
    {"text_after_the_section", v5 + "[HKEY_LOCAL_MACHINE\\SOFTWARE] x\n", 2},
    {"section_without_a_name", v5 + "[]\n", 2},
    {"empty_name_inside_a_key_path", v5 + "[HKEY_LOCAL_MACHINE\\A\\\\B]\n", 2},
    {"key_path_ending_in_a_backslash", v5 + "[HKEY_LOCAL_MACHINE\\A\\]\n", 2},
    {"root_followed_by_a_backslash_only", v5 + "[HKEY_LOCAL_MACHINE\\]\n", 2},
    {"truncated_text", v5 + key + "\"PATH\"=\"/usr/bin/to", 3},
    {"truncated_after_a_backslash", v5 + key + "\"PATH\"=\"C:\\", 3},
    {"truncated_name", v5 + key + "\"PA", 3},
    {"truncated_after_the_equals_sign", v5 + key + "\"PATH\"=", 3},
    {"unknown_escape", v5 + key + "\"PATH\"=\"C:\\Windows\"\n", 3},
    {"missing_equals_sign", v5 + key + "\"a\" \"x\"\n", 3},
    {"text_after_the_value", v5 + key + "\"a\"=\"x\" \"y\"\n", 3},
    {"unknown_data", v5 + key + "\"a\"=qword:1\n", 3},
    {"unquoted_text", v5 + key + "\"a\"=x\n", 3},
    {"text_after_minus", v5 + key + "\"a\"=-x\n", 3},
    {"dword_without_digits", v5 + key + "\"n\"=dword:\n", 3},
    {"dword_with_nine_digits", v5 + key + "\"n\"=dword:123456789\n", 3},
    {"dword_with_a_bad_digit", v5 + key + "\"n\"=dword:0000000g\n", 3},
    {"byte_of_one_digit", v5 + key + "\"b\"=hex:1,2\n", 3},
    {"byte_of_three_digits", v5 + key + "\"b\"=hex:123\n", 3},
    {"byte_not_hex", v5 + key + "\"b\"=hex:zz\n", 3},
    {"bytes_without_comma", v5 + key + "\"b\"=hex:01 02\n", 3},
    {"double_comma", v5 + key + "\"b\"=hex:01,,02\n", 3},
    {"leading_comma", v5 + key + "\"b\"=hex:,01\n", 3},
    {"list_ending_in_a_comma", v5 + key + "\"b\"=hex:01,\n", 3},
    {"file_ends_at_a_continuation", v5 + key + "\"b\"=hex:01,\\", 3},
    {"file_ends_at_a_continuation_line", v5 + key + "\"b\"=hex:01,\\\n", 4},
    {"continuation_onto_a_blank_line", v5 + key + "\"b\"=hex:01,\\\n\n\"a\"=\"x\"\n", 4},
    {"continuation_without_comma", v5 + key + "\"b\"=hex:01\\\n 02\n", 3},
    {"text_after_a_continuation", v5 + key + "\"b\"=hex:01,\\ 02\n", 3},
    {"bad_byte_on_a_continuation_line", v5 + key + "\"b\"=hex:01,\\\n  02,x3\n", 4},
    {"hex_without_colon", v5 + key + "\"b\"=hex01\n", 3},
    {"hex_n_without_type", v5 + key + "\"b\"=hex():01\n", 3},
    {"hex_n_without_closing_parenthesis", v5 + key + "\"b\"=hex(2:01\n", 3},
    {"hex_n_without_colon", v5 + key + "\"b\"=hex(2)01\n", 3},
    {"hex_n_type_too_wide", v5 + key + "\"b\"=hex(100000000):\n", 3},
    {"version5_text_bytes_of_odd_count", v5 + key + "\"t\"=hex(1):41,00,42\n", 3},
    {"version5_text_bytes_with_unpaired_surrogate", v5 + key + "\"t\"=hex(7):3d,d8,41,00\n", 3},
    {"errors_count_in_ignored_sections", v5 + "[HKEY_CURRENT_USER\\X]\n\"a\"=\"x\n", 3},
    {"errors_count_in_deletion_sections", v5 + "[-HKEY_LOCAL_MACHINE\\X]\nbad\n", 3},
    {"control_character", v5 + key + "\"a\"=\"x\x01y\"\n", 3},
    {"nul_byte", v5 + key + std::string("\"a\"=\"x\0y\"\n", 10), 3},
    {"carriage_return_inside_a_line", v5 + key + "\"a\"=\"x\ry\"\n", 3},
    {"invalid_utf8", v5 + key + "\"a\"=\"\xFF\"\n", 3},
    {"overlong_utf8", v5 + key + "\"a\"=\"\xC0\xAF\"\n", 3},
    {"utf8_surrogate", v5 + key + "\"a\"=\"\xED\xA0\x80\"\n", 3},
    {"truncated_utf8_sequence", v5 + key + "\"a\"=\"\xE2\x82", 3},
    {"utf16_of_odd_length",
     std::string("\xFF\xFE"
                 "R\0E\0G",
                 7),
     0},
    {"utf16_big_endian", std::string("\xFE\xFF\0R\0E", 6), 1},
};

INSTANTIATE_TEST_SUITE_P(Malformed, HiveRejectTest, ::testing::ValuesIn(bad_cases),
                         [](const auto& info) { return std::string(info.param.what); });

// Here the bad unit is in the file's own encoding, not in a hex list, and the line must still be
// known although the text cannot be converted.
TEST(HiveTest, Utf16WithUnpairedSurrogateIsRejectedAtItsLine)
{
    std::vector<std::uint8_t> bytes = utf16le(u"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\A]\r\n\"a\"=\"");
    // Added as raw bytes: 00 DC is the unit DC00, and the closing quote after it leaves the
    // surrogate as the only fault.
    bytes.insert(bytes.end(), {0x00, 0xDC, '"', 0x00});  // a low surrogate alone
    const ParsedHive parsed = parse_hive(bytes);
    EXPECT_FALSE(parsed.hive);
    EXPECT_EQ(parsed.error.line, 3u);
}

TEST(HiveTest, Utf16WithNulCharacterIsRejected)
{
    const ParsedHive parsed =
        parse_hive(utf16le(std::u16string(u"REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\A") + u'\0' + u"]\r\n"));
    EXPECT_FALSE(parsed.hive);
    EXPECT_EQ(parsed.error.line, 2u);
}

// A file of exactly max_hive_bytes is read, and one byte more is refused.
TEST(HiveTest, SizeLimitIsExact)
{
    std::string file = v4 + key + "\"a\"=\"x\"\n";
    // The text ends in a line end, so the added semicolons start a line of their own and change
    // nothing but the size. This needs a limit larger than the text.
    file.resize(platform::posix::max_hive_bytes, ';');  // the padding is a last comment line
    const ParsedHive at_limit = parse(file);
    ASSERT_TRUE(at_limit.hive) << at_limit.error.message;
    // The value is still found, so the file at the limit was really read and not just let through
    // as empty.
    EXPECT_EQ(*at_limit.hive->find("SOFTWARE\\Test", "a"), text("x"));

    file += ';';
    const ParsedHive over = parse(file);
    EXPECT_FALSE(over.hive);
    EXPECT_EQ(over.error.line, 0u);
}

// Every prefix of a well-formed file, as a write cut short would leave it.
TEST(HiveTest, EveryTruncationHasAClearOutcome)
{
    // Seven lines, the last being the continuation of the hex list; the upper bound on the error
    // line below is this count and must change with the text.
    const std::string file = v5 + "; shipped\r\n" + key + "\"PATH\"=\"C:\\\\Program Files\\\\x.exe\"\r\n" +
                             "@=dword:00ab0c01\r\n\"b\"=hex(2):25,00,41,00,\\\r\n  00,00\r\n";
    // Runs from the empty file to the complete one, both included.
    for (std::size_t length = 0; length <= file.size(); ++length) {
        const ParsedHive parsed = parse(std::string_view(file).substr(0, length));
        // A cut can leave a well-formed shorter file, for instance right after a finished line, so
        // success is allowed here and only failures are checked further.
        if (parsed.hive)
            continue;
        EXPECT_GE(parsed.error.line, 1u) << length;
        EXPECT_LE(parsed.error.line, 7u) << length;
        EXPECT_FALSE(parsed.error.message.empty()) << length;
    }
    // Cut inside the quoted path, the file is refused rather than read as a shorter path.
    const std::size_t inside_path = file.find("Program");
    // The cut falls after the escaped backslash, so what is left has no broken escape; the missing
    // closing quote alone must refuse it.
    EXPECT_FALSE(parse(std::string_view(file).substr(0, inside_path)).hive);
}

// Random bytes, and random text in the format's own alphabet behind a valid
// header, so that the parser is driven deep into its states. Fixed seeds:
// a failure reproduces.
TEST(HiveTest, GarbageNeverCrashesAndAlwaysExplains)
{
    // The standard fixes the numbers this engine gives, but leaves the distributions to the
    // library, so a failing round repeats with the same standard library and may differ with
    // another.
    std::mt19937 random(20261222);
    // Each position is equally likely, so the three line feeds make lines short and numerous. C3,
    // BC and FF are drawn as single bytes, which gives mostly broken UTF-8 and now and then a
    // whole letter.
    const std::string alphabet =
        "[]\"\\@=,:;-() \t\r\n\n\nhexdwordHKEY_LOCAL_MACHINE0123456789abcdefABCDEF\xC3\xBC\xFF";
    // Both ends are included, so an empty file or an empty tail can come up.
    std::uniform_int_distribution<std::size_t> length(0, 600);
    // Drawn as int and then cast, since the distribution is not defined for character types.
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
    int got_past_the_header = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string file;
        // A third of the rounds are bytes of any kind; the others have a valid header and section,
        // version 5 and REGEDIT4 in turn.
        if (round % 3 == 0) {
            file.resize(length(random));
            for (char& c : file)
                c = static_cast<char>(byte(random));
        }
        else {
            file = (round % 3 == 1 ? v5 : v4) + key;
            // The length is drawn once, as the loop begins; each pass then draws one character.
            for (std::size_t n = length(random); n > 0; --n)
                file += alphabet[letter(random)];
        }
        const ParsedHive parsed = parse(file);
        if (parsed.hive || parsed.error.line > 3)
            ++got_past_the_header;
        if (!parsed.hive) {
            // The round number in the message tells which of the files failed, and ASSERT stops at
            // the first.
            ASSERT_FALSE(parsed.error.message.empty()) << round;
        }
    }
    // Otherwise the random text never reached the parser's deeper states.
    EXPECT_GT(got_past_the_header, 100);
}

}  // namespace
