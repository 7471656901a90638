#pragma once

#include <string>

#include "platform/file_test.h"

namespace platform::posix {

// A regular file (or a link to one) at exactly the path, backslashes read as
// separators; "*" and "?" are ordinary characters.
class PosixFileTest : public FileTest {
public:
    bool file_exists(const std::string& path) override;
};

}  // namespace platform::posix
