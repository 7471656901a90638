// Text of hive files, as the registry editor writes it.
#pragma once

#include <string>

namespace test_support {

// A name or a string value in quotes, its backslashes and quotes escaped.
std::string hive_quoted(const std::string& text);

}  // namespace test_support
