/*
 * Puts text in quotes with a backslash before each backslash or quote: a\b becomes "a\\b".
 */
#include "tests/support/hive_text.h"

namespace test_support {

std::string hive_quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + '"';
}

}  // namespace test_support
