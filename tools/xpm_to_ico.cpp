// Build-host tool: turns a 32x32 XPM picture of at most 16 colours, with
// "None" as its transparent colour, into an icon file holding one 4-bit
// image with its AND mask.
//   xpm_to_ico INPUT.xpm OUTPUT.ico
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tools/icon_rules.h"

namespace {

using icon_rules::max_colours;
using icon_rules::side;

// Channels are held as plain red, green, blue; the reversed order the icon format wants is applied
// only when the palette is written. Equality is what lets pixels share a palette entry.
struct Colour {
    std::uint8_t red, green, blue;
    bool operator<(const Colour& other) const
    {
        return std::tie(red, green, blue) < std::tie(other.red, other.green, other.blue);
    }
    bool operator==(const Colour& other) const = default;
};

// Ends the process with status 1. Because it never returns, hex_digit and parse_colour can finish
// on a call to it without returning a value.
[[noreturn]] void fail(const std::string& why)
{
    std::cerr << "xpm_to_ico: " << why << '\n';
    std::exit(1);
}

// The quoted strings of the XPM's C array, in order.
std::vector<std::string> strings_of(const std::string& text)
{
    std::vector<std::string> strings;
    bool in_comment = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (in_comment) {
            if (text.compare(i, 2, "*/") == 0) {
                in_comment = false;
                ++i;
            }
            continue;
        }
        if (text.compare(i, 2, "/*") == 0) {
            in_comment = true;
            ++i;
            continue;
        }
        if (text[i] != '"')
            continue;
        const std::size_t end = text.find('"', i + 1);
        if (end == std::string::npos)
            fail("unterminated string");
        strings.push_back(text.substr(i + 1, end - i - 1));
        // Lands on the closing quote, so the loop's increment moves past it and it isn't taken for
        // the start of another string.
        i = end;
    }
    return strings;
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    fail(std::string("bad hex digit '") + c + "'");
}

// Nothing for the transparent colour.
std::optional<Colour> parse_colour(const std::string& value)
{
    if (value == "None" || value == "none")
        return std::nullopt;
    if (value.size() == 7 && value[0] == '#') {
        // Joins two hex digits, high one first: "#FF8000" gives 255, 128 and 0 from offsets 1, 3
        // and 5.
        auto byte = [&](int at) {
            return static_cast<std::uint8_t>(hex_digit(value[at]) * 16 + hex_digit(value[at + 1]));
        };
        return Colour{byte(1), byte(3), byte(5)};
    }
    fail("unsupported colour '" + value + "' (use #RRGGBB or None)");
}

// Icon files are little-endian, so the low byte goes first whatever the build host's own byte
// order is.
void put16(std::vector<std::uint8_t>& out, unsigned value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Low half first, to stay little-endian: 744 (0x2E8) becomes E8 02 00 00.
void put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        fail("usage: xpm_to_ico INPUT.xpm OUTPUT.ico");
    std::ifstream input(argv[1]);
    if (!input)
        fail(std::string("cannot read ") + argv[1]);
    std::stringstream buffer;
    buffer << input.rdbuf();
    const auto strings = strings_of(buffer.str());
    if (strings.empty())
        fail("no XPM header");

    int width = 0, height = 0, colours = 0, chars = 0;
    if (std::sscanf(strings[0].c_str(), "%d %d %d %d", &width, &height, &colours, &chars) != 4)
        fail("bad XPM header");
    if (width != side || height != side)
        fail("the picture must be 32x32");
    // The strings must run header, colour lines, pixel rows. This check keeps the later indexing
    // by colour and by row within the list; strings after the last row are ignored.
    if (chars < 1 || colours < 1 || strings.size() < 1u + colours + height)
        fail("truncated XPM");

    std::map<std::string, std::optional<Colour>> keys;
    for (int i = 1; i <= colours; ++i) {
        const std::string& line = strings[i];
        if (line.size() < static_cast<std::size_t>(chars))
            fail("bad colour line");
        // The key is cut off by length before splitting into words, because it may itself be a
        // space or a "c". In "c c #FF0000" with one character per pixel, the first c is the key
        // and the second introduces the colour.
        std::istringstream rest(line.substr(chars));
        std::string word, value;
        bool found = false;
        while (rest >> word)
            if (word == "c" && rest >> value) {
                found = true;
                break;
            }
        if (!found)
            fail("colour line without a 'c' colour");
        // A key declared twice keeps its last colour.
        keys[line.substr(0, chars)] = parse_colour(value);
    }

    std::vector<Colour> palette;
    // Returns the colour's position, appending it on first sight, so keys that share a colour
    // share one entry. The palette may grow past 16 here; the limit is checked once black has been
    // added.
    auto palette_index = [&palette](const Colour& colour) {
        std::size_t at = 0;
        while (at < palette.size() && !(palette[at] == colour))
            ++at;
        if (at == palette.size())
            palette.push_back(colour);
        return static_cast<int>(at);
    };
    std::array<std::array<int, side>, side> index{};
    std::array<std::array<bool, side>, side> transparent{};
    bool any_transparent = false;
    for (int y = 0; y < side; ++y) {
        const std::string& row = strings[1 + colours + y];
        // An exact length guarantees a whole key for each pixel: with two characters per pixel a
        // row has 64, and pixel 5 starts at offset 10.
        if (row.size() != static_cast<std::size_t>(side * chars))
            fail("row " + std::to_string(y) + " has the wrong length");
        for (int x = 0; x < side; ++x) {
            const auto key = keys.find(row.substr(x * chars, chars));
            if (key == keys.end())
                fail("pixel with an undeclared colour in row " + std::to_string(y));
            if (key->second)
                index[y][x] = palette_index(*key->second);
            else
                transparent[y][x] = any_transparent = true;
        }
    }
    // A transparent pixel is black in the colour image, so that the screen
    // shows through its mask unchanged.
    if (any_transparent) {
        // Reuses black if an opaque pixel already has it, otherwise takes up an entry: 16 other
        // colours plus transparency make 17 and are refused.
        const int black = palette_index(Colour{0, 0, 0});
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                if (transparent[y][x])
                    index[y][x] = black;
    }
    if (palette.size() > static_cast<std::size_t>(max_colours))
        fail("more than " + std::to_string(max_colours) + " colours (with black for the transparent pixels)");
    // A 4-bit image always has 16 palette entries.
    palette.resize(16, Colour{0, 0, 0});

    constexpr std::uint32_t colour_bytes = side * side / 2;  // rows of 16 bytes, already 4-aligned
    constexpr std::uint32_t mask_bytes = side * side / 8;    // rows of 4 bytes
    // Header, palette, colour image and mask: 40 + 64 + 512 + 128 = 744 bytes. The directory entry
    // states this size, so it must match what is written below.
    constexpr std::uint32_t image_bytes = 40 + 16 * 4 + colour_bytes + mask_bytes;

    std::vector<std::uint8_t> out;
    put16(out, 0);  // icon file header
    put16(out, 1);
    put16(out, 1);
    out.push_back(side);  // the one directory entry
    out.push_back(side);
    out.push_back(16);
    out.push_back(0);
    put16(out, 1);
    put16(out, 4);
    put32(out, image_bytes);
    // Offset of the image data, 22: the 6-byte file header plus one 16-byte directory entry.
    put32(out, 6 + 16);

    put32(out, 40);  // BITMAPINFOHEADER; the height counts both images
    put32(out, side);
    // 64, as the colour image and the mask are stacked in one bitmap, although the directory entry
    // gives 32.
    put32(out, 2 * side);
    put16(out, 1);
    put16(out, 4);
    put32(out, 0);
    put32(out, colour_bytes + mask_bytes);
    put32(out, 0);
    put32(out, 0);
    put32(out, 16);
    put32(out, 0);
    // Palette entries are stored blue, green, red and a zero byte.
    for (const auto& colour : palette) {
        out.push_back(colour.blue);
        out.push_back(colour.green);
        out.push_back(colour.red);
        out.push_back(0);
    }
    // Two pixels per byte, the left one in the high half: indices 3 and 10 give 0x3A. Each index
    // fits four bits because the palette limit was enforced above.
    for (int y = side - 1; y >= 0; --y)  // bottom-up
        for (int x = 0; x < side; x += 2)
            out.push_back(static_cast<std::uint8_t>(index[y][x] << 4 | index[y][x + 1]));
    // The mask is bottom-up too, one bit per pixel with the leftmost highest, and a set bit means
    // transparent. Pixel 9 alone sets 0x40 in the row's second byte.
    for (int y = side - 1; y >= 0; --y)
        for (int x = 0; x < side; x += 8) {
            std::uint8_t bits = 0;
            for (int bit = 0; bit < 8; ++bit)
                if (transparent[y][x + bit])
                    bits |= static_cast<std::uint8_t>(0x80 >> bit);
            out.push_back(bits);
        }

    // Opened only after all checks on the picture, so a rejected one leaves an existing output
    // file untouched. Binary mode prevents newline translation from altering the bytes.
    std::ofstream output(argv[2], std::ios::binary);
    output.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    // A failed open leaves the stream in a failed state through the write, so it is reported here
    // as well.
    if (!output)
        fail(std::string("cannot write ") + argv[2]);
    return 0;
}
