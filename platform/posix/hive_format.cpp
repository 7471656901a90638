// The registry editor's export format, read into a Hive (hive.h).
#include <algorithm>
#include <optional>
#include <utility>

#include "platform/posix/hive.h"
#include "platform/posix/hive_text.h"
#include "platform/registry.h"

namespace platform::posix {

namespace {

bool is_hex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Call it only on a character that is_hex accepts: anything else falls through to the last line
// and yields a meaningless number.
std::uint32_t hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<std::uint32_t>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<std::uint32_t>(c - 'a' + 10);
    return static_cast<std::uint32_t>(c - 'A' + 10);
}

void skip_blanks(std::string_view& text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
}

std::string_view trim_end(std::string_view text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

char folded(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equals_folded(std::string_view text, std::string_view lower)
{
    return text.size() == lower.size() &&
           std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) { return folded(a) == b; });
}

bool starts_with_folded(std::string_view text, std::string_view lower)
{
    return text.size() >= lower.size() && equals_folded(text.substr(0, lower.size()), lower);
}

void fold_in_place(std::string& text)
{
    for (char& c : text)
        c = folded(c);
}

}  // namespace

// Reads the text a line at a time, storing each name and byte once in the hive.
class HiveReader {
public:
    explicit HiveReader(std::string_view text) : text_(text) { check_characters(); }

    Hive run()
    {
        std::string_view first;
        next_line(first);
        const auto header = trim_end(first);
        if (header == "Windows Registry Editor Version 5.00")
            wide_lists_ = true;
        else if (header != "REGEDIT4")
            fail("not a registry export: the first line is no known header");

        std::string_view text;
        while (next_line(text)) {
            skip_blanks(text);
            if (text.empty() || text.front() == ';')
                continue;
            if (text.front() == '[')
                section(text);
            else if (text.front() == '"' || text.front() == '@')
                value(text);
            else
                fail("neither a key section, a value nor a comment");
        }
        hive_.finish();
        return std::move(hive_);
    }

private:
    [[noreturn]] void fail(std::string message) const { throw HiveFailure{line_, std::move(message)}; }

    // The next line without its end (\n or \r\n); false past the last. A file that ends with a line end has an
    // empty last line.
    bool next_line(std::string_view& line)
    {
        if (at_ > text_.size())
            return false;
        std::size_t end = text_.find('\n', at_);
        if (end == std::string_view::npos)
            end = text_.size();
        line = text_.substr(at_, end - at_);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        at_ = end + 1;
        ++line_;
        return true;
    }

    // Before anything is read, so that a control character is reported wherever it stands.
    void check_characters()
    {
        std::string_view line;
        while (next_line(line)) {
            for (const char c : line) {
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
                    throw HiveFailure{line_, "control character in the text"};
            }
        }
        at_ = 0;
        line_ = 0;
    }

    // Takes its view by value, so the caller's position does not move.
    static bool ends_line(std::string_view text)
    {
        skip_blanks(text);
        return text.empty() || text.front() == ';';
    }

    void end_of_line(std::string_view text, const char* what) const
    {
        if (!ends_line(text))
            fail(std::string("unexpected text after ") + what);
    }

    void section(std::string_view text)
    {
        // The first ] that only blanks or a comment follow: a key name may hold one, and so may a comment.
        std::size_t close = text.find(']');
        while (close != std::string_view::npos && !ends_line(text.substr(close + 1)))
            close = text.find(']', close + 1);
        if (close == std::string_view::npos)
            fail(text.find(']') == std::string_view::npos ? "key section without its closing ]"
                                                          : "unexpected text after the key section");
        const std::string_view inside = text.substr(1, close - 1);
        if (inside.empty())
            fail("key section without a name");
        in_section_ = true;
        current_.reset();
        if (inside.front() == '-')
            return;  // a deletion: this hive describes what is there
        const std::size_t slash = inside.find('\\');
        if (!equals_folded(inside.substr(0, slash), "hkey_local_machine"))
            return;
        if (slash == std::string_view::npos) {
            current_ = hive_.add_key("");
            return;
        }
        const std::string_view path = inside.substr(slash + 1);
        for (std::size_t start = 0;;) {
            const std::size_t end = path.find('\\', start);
            if (path.substr(start, end - start).empty())
                fail("key path with an empty name in it");
            if (end == std::string_view::npos)
                break;
            start = end + 1;
        }
        path_.assign(path);
        fold_in_place(path_);
        current_ = hive_.add_key(path_);
    }

    // The quoted text at the front of `text`, appended to `out`.
    template <class Out>
    void quoted(std::string_view& text, Out& out) const
    {
        using Unit = typename Out::value_type;
        text.remove_prefix(1);
        while (true) {
            if (text.empty())
                fail("quoted text without its closing quote");
            const char c = text.front();
            text.remove_prefix(1);
            if (c == '"')
                return;
            if (c == '\\') {
                if (text.empty())
                    fail("quoted text without its closing quote");
                if (text.front() != '\\' && text.front() != '"')
                    fail("unknown escape in quoted text (a backslash is written \\\\)");
                out.push_back(static_cast<Unit>(text.front()));
                text.remove_prefix(1);
            }
            else {
                out.push_back(static_cast<Unit>(c));
            }
        }
    }

    // One to eight hex digits; `what` names the field in errors.
    std::uint32_t number(std::string_view& text, const char* what) const
    {
        std::size_t digits = 0;
        while (digits < text.size() && is_hex(text[digits]))
            ++digits;
        // Eight digits fill 32 bits; a ninth would push the first one out.
        if (digits == 0 || digits > 8)
            fail(std::string(what) + " needs one to eight hex digits");
        std::uint32_t n = 0;
        for (std::size_t i = 0; i < digits; ++i)
            n = n << 4 | hex_digit(text[i]);
        text.remove_prefix(digits);
        return n;
    }

    // The byte list from `text` on, over continued lines, appended to `bytes`.
    void byte_list(std::string_view text, std::vector<std::uint8_t>& bytes)
    {
        bool after_byte = false, need_byte = false;
        while (true) {
            skip_blanks(text);
            if (text.empty() || text.front() == ';') {
                if (need_byte)
                    fail("byte list ends where a byte should follow");
                return;
            }
            const char c = text.front();
            if (c == '\\') {
                text.remove_prefix(1);
                end_of_line(text, "a line continuation");
                if (after_byte)
                    fail("missing comma before the line continuation");
                if (!next_line(text))
                    fail("the file ends inside a continued byte list");
                need_byte = true;
            }
            else if (c == ',') {
                if (!after_byte)
                    fail("comma without a byte before it");
                text.remove_prefix(1);
                after_byte = false;
                need_byte = true;
            }
            else {
                if (after_byte)
                    fail("missing comma between bytes");
                if (text.size() < 2 || !is_hex(text[0]) || !is_hex(text[1]) || (text.size() > 2 && is_hex(text[2])))
                    fail("a byte is written as two hex digits");
                bytes.push_back(static_cast<std::uint8_t>(hex_digit(text[0]) << 4 | hex_digit(text[1])));
                text.remove_prefix(2);
                after_byte = true;
                need_byte = false;
            }
        }
    }

    void value(std::string_view text)
    {
        if (!in_section_)
            fail("value before the first key section");
        name_.clear();
        if (text.front() == '@')
            text.remove_prefix(1);
        else
            quoted(text, name_);
        fold_in_place(name_);
        skip_blanks(text);
        if (text.empty() || text.front() != '=')
            fail("missing = after the value's name");
        text.remove_prefix(1);
        skip_blanks(text);

        std::vector<std::uint8_t>& data = hive_.data_;
        const std::size_t start = data.size();
        std::uint32_t type;
        if (!text.empty() && text.front() == '"') {
            quoted(text, data);
            end_of_line(text, "the value");
            type = reg_sz;
            data.push_back(0);
        }
        else if (!text.empty() && text.front() == '-') {
            end_of_line(text.substr(1), "the value");
            if (current_)
                hive_.remove_value(*current_, name_);
            return;
        }
        else if (starts_with_folded(text, "dword:")) {
            text.remove_prefix(6);
            const std::uint32_t n = number(text, "a dword");
            end_of_line(text, "the value");
            type = reg_dword;
            for (int shift = 0; shift < 32; shift += 8)
                data.push_back(static_cast<std::uint8_t>(n >> shift));
        }
        else if (starts_with_folded(text, "hex")) {
            text.remove_prefix(3);
            type = reg_binary;
            if (!text.empty() && text.front() == '(') {
                text.remove_prefix(1);
                type = number(text, "a hex(N) type");
                if (text.empty() || text.front() != ')')
                    fail("hex(N) without its closing )");
                text.remove_prefix(1);
            }
            if (text.empty() || text.front() != ':')
                fail("missing : after hex");
            text.remove_prefix(1);
            byte_list(text, data);
            if (wide_lists_ && (type == reg_sz || type == reg_expand_sz || type == 7))
                narrow(data, start);
        }
        else {
            fail("value data is neither quoted text, dword:, hex: nor -");
        }
        if (current_)
            hive_.set_value(*current_, name_, type, start);
        else
            data.resize(start);
    }

    // The UTF-16LE in `data` from `start` on, as UTF-8.
    void narrow(std::vector<std::uint8_t>& data, std::size_t start) const
    {
        const auto wide = std::span(data).subspan(start);
        if (wide.size() % 2 != 0)
            fail("text stored as UTF-16 with an odd number of bytes");
        std::string out;
        std::size_t bad = 0;
        if (!utf16le_to_utf8(wide, out, bad))
            fail("unpaired UTF-16 surrogate in a text value");
        data.resize(start);
        data.insert(data.end(), out.begin(), out.end());
    }

    std::string_view text_;
    std::size_t at_ = 0;    // where the next line starts
    std::size_t line_ = 0;  // the line read last, counting from 1
    bool wide_lists_ = false;
    bool in_section_ = false;
    std::optional<std::uint32_t> current_;  // none inside a section that is ignored
    std::string path_, name_;               // kept for their buffers
    Hive hive_;
};

ParsedHive parse_hive(std::span<const std::uint8_t> bytes)
{
    try {
        if (bytes.size() > max_hive_bytes)
            throw HiveFailure{0, "file larger than 1 MiB"};
        const std::string text = decode_file(bytes);
        return {HiveReader(text).run(), {}};
    }
    catch (HiveFailure& failure) {
        return {std::nullopt, {failure.line, std::move(failure.message)}};
    }
}

}  // namespace platform::posix
