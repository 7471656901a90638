/*
 * Builds hive files in text form, each filling a given number of bytes with one construct
 * repeated, and notes with each where a lookup should land. repeated() adds pieces until the next
 * would pass the size, base36() makes numbered names, and bytes() or utf16le() turns the text into
 * file contents. Counters held in all() are set by the line lambdas, so the last name that fitted
 * is known once repeated() returns.
 */
#include "tests/posix/hive_shapes.h"

namespace hive_shapes {

namespace {

std::string base36(std::size_t n)
{
    std::string digits;
    // The loop body runs once even for 0, which gives "0"; 35 gives "z" and 36 gives "10".
    do {
        digits.insert(digits.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36]);
        n /= 36;
    } while (n != 0);
    return digits;
}

std::vector<std::uint8_t> bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// As the registry editor writes UTF-16: a byte-order mark, then each (ASCII) character in two bytes.
std::vector<std::uint8_t> utf16le(const std::string& text)
{
    std::vector<std::uint8_t> out{0xFF, 0xFE};
    for (const char c : text) {
        out.push_back(static_cast<std::uint8_t>(c));
        out.push_back(0);
    }
    return out;
}

// `head`, then `line(i)` for i = 0, 1, ... while the whole stays within `size`, then `tail`.
template <class Line>
std::string repeated(std::size_t size, std::string head, Line line, const std::string& tail = "")
{
    // line(i) has already run for the piece that is turned away, which the counters in all() rely
    // on. A piece must not be empty, or the loop would not end.
    for (std::size_t i = 0;; ++i) {
        const std::string next = line(i);
        if (head.size() + next.size() + tail.size() > size)
            return head + tail;
        head += next;
    }
}

const std::string v4 = "REGEDIT4\n";
const std::string v5 = "Windows Registry Editor Version 5.00\r\n";
const std::string section = "[HKEY_LOCAL_MACHINE\\K]\n";

}  // namespace

std::vector<Shape> all(std::size_t size)
{
    std::vector<Shape> shapes;

    const std::string deep = repeated(size, v4 + "[HKEY_LOCAL_MACHINE\\a", [](std::size_t) { return "\\a"; }, "]\n");
    // The cut skips the header and the 20 characters of "[HKEY_LOCAL_MACHINE\", and leaves off the
    // two of "]\n" at the end.
    shapes.push_back({"deep_key", bytes(deep), deep.substr(v4.size() + 20, deep.size() - v4.size() - 22), ""});

    std::size_t keys = 0;
    const std::string many_keys = repeated(size, v4, [&](std::size_t i) {
        keys = i;
        return "[HKEY_LOCAL_MACHINE\\" + base36(i) + "]\n";
    });
    shapes.push_back({"many_keys", bytes(many_keys), base36(keys - 1), ""});

    std::size_t values = 0;
    const auto value_line = [&](std::size_t i) {
        values = i;
        return "\"" + base36(i) + "\"=\"\"\n";
    };
    // Braced members are evaluated left to right, so the file is built, and values set, before the
    // last name is worked out.
    shapes.push_back({"many_values", bytes(repeated(size, v4 + section, value_line)), "K", base36(values - 1)});

    shapes.push_back(
        {"one_value_again_and_again", bytes(repeated(size, v4 + section, [](std::size_t) { return "@=\"\"\n"; })),
         "K", ""});

    shapes.push_back({"long_text_value",
                      bytes(repeated(size, v4 + section + "\"a\"=\"", [](std::size_t) { return "x"; }, "\"\n")), "K",
                      "a"});

    // Continued lines of 25 bytes each, as the registry editor writes them.
    shapes.push_back({"long_byte_list",
                      bytes(repeated(size, v4 + section + "\"a\"=hex:00",
                                     [](std::size_t i) { return i % 25 == 24 ? std::string(",\\\n  00") : ",00"; },
                                     "\n")),
                      "K", "a"});

    shapes.push_back({"long_wide_text_list",
                      bytes(repeated(size, v5 + section + "\"a\"=hex(2):00,00",
                                     [](std::size_t) { return ",41,00"; }, "\r\n")),
                      "K", "a"});

    // Half as many characters as bytes.
    std::size_t wide_values = 0;
    // One character less leaves room for the byte-order mark: a size of 1000 gives at most 499
    // characters, so 998 bytes and 2 more.
    const std::string wide = repeated(size / 2 - 1, v5 + section, [&](std::size_t i) {
        wide_values = i;
        return "\"" + base36(i) + "\"=\"\"\r\n";
    });
    shapes.push_back({"utf16_many_values", utf16le(wide), "K", base36(wide_values - 1)});

    shapes.push_back({"line_ends_only", bytes(repeated(size, v4, [](std::size_t) { return "\n"; })), "", ""});
    return shapes;
}

}  // namespace hive_shapes
