#pragma once

#include <string>

namespace platform {

class FileTest {
public:
    virtual ~FileTest() = default;

    // True when an ordinary file exists at exactly `path`: no wildcards, and
    // a directory does not count.
    virtual bool file_exists(const std::string& path) = 0;
};

}  // namespace platform
