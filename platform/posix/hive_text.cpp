#include "platform/posix/hive_text.h"

namespace platform::posix {

namespace {

// Does not check `c`: the caller must pass a code point up to U+10FFFF that is no surrogate.
// U+20AC, for example, takes the three-byte form and gives E2 82 AC.
void append_utf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    }
    else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

// An odd last byte is ignored here, so decode_file() checks the length first. On failure `out`
// keeps what was converted before the bad unit.
bool utf16le_to_utf8(std::span<const std::uint8_t> bytes, std::string& out, std::size_t& bad)
{
    const std::size_t units = bytes.size() / 2;
    auto unit = [&](std::size_t i) { return static_cast<char32_t>(bytes[2 * i] | bytes[2 * i + 1] << 8); };
    for (std::size_t i = 0; i < units; ++i) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c < 0xDC00) {
            // The end is tested first, so that unit(i + 1) is not read past the last unit.
            if (i + 1 == units || unit(i + 1) < 0xDC00 || unit(i + 1) >= 0xE000) {
                bad = i;
                return false;
            }
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600; the extra step of `i`
            // skips the low half.
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
            ++i;
        }
        else if (c >= 0xDC00 && c < 0xE000) {
            bad = i;
            return false;
        }
        append_utf8(out, c);
    }
    return true;
}

namespace {

std::size_t line_at(std::string_view text, std::size_t offset)
{
    std::size_t line = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i)
        line += text[i] == '\n';
    return line;
}

// Length of the well-formed UTF-8 sequence at `i`, or 0.
std::size_t utf8_sequence(std::span<const std::uint8_t> bytes, std::size_t i)
{
    const std::uint8_t lead = bytes[i];
    if (lead < 0x80)
        return 1;
    std::size_t length;
    std::uint8_t low = 0x80, high = 0xBF;  // bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    }
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;  // overlong
        if (lead == 0xED)
            high = 0x9F;  // surrogates
    }
    else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;  // above U+10FFFF
    }
    else {
        // Continuation bytes, C0 and C1 (which could only begin overlong forms) and F5 upwards
        // cannot lead a sequence.
        return 0;
    }
    // Must come before the reads below: a sequence cut off by the end of the file is malformed.
    if (bytes.size() - i < length)
        return 0;
    if (bytes[i + 1] < low || bytes[i + 1] > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (bytes[i + k] < 0x80 || bytes[i + k] > 0xBF)
            return 0;
    }
    return length;
}

}  // namespace

std::string decode_file(std::span<const std::uint8_t> bytes)
{
    std::string text;
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        const auto body = bytes.subspan(2);
        if (body.size() % 2 != 0)
            throw HiveFailure{0, "UTF-16 file with an odd number of bytes"};
        std::size_t bad = 0;
        if (!utf16le_to_utf8(body, text, bad)) {
            std::string before;
            std::size_t ignored = 0;
            utf16le_to_utf8(body.first(2 * bad), before, ignored);
            throw HiveFailure{line_at(before, before.size()), "unpaired UTF-16 surrogate"};
        }
        return text;
    }
    std::size_t start = 0;
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        start = 3;
    // From chars, not bytes: an assign from other iterators would build the copy twice.
    text.assign(reinterpret_cast<const char*>(bytes.data()) + start, bytes.size() - start);
    for (std::size_t i = start; i < bytes.size();) {
        const std::size_t length = utf8_sequence(bytes, i);
        if (length == 0)
            throw HiveFailure{line_at(text, i - start), "not UTF-8 text"};
        i += length;
    }
    return text;
}

}  // namespace platform::posix
