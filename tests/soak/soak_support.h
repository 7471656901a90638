// Files, descriptors, child processes and capabilities for the soak tests.
#pragma once

#include <filesystem>
#include <string>

#include "tests/posix/posix_support.h"

namespace soak {

using posix_test::TempDir;

inline void write_file(const std::filesystem::path& path, const std::string& content,
                       std::filesystem::perms mode = std::filesystem::perms::owner_read |
                                                     std::filesystem::perms::owner_write)
{
    posix_test::write_file(path, content, mode);
}

// The text of a hive file with the given values; empty text leaves a place out.
std::string hive_text(const std::string& tool_path, const std::string& tool_folder = {});

int open_descriptors();

// True when this process has no child at all, running or zombie.
bool no_children();

// While it lives, this thread of a root process is refused files by their
// mode bits as anyone else would be, so that "unreadable" means unreadable.
class WithoutFileOverride {
public:
    WithoutFileOverride();
    ~WithoutFileOverride();
    WithoutFileOverride(const WithoutFileOverride&) = delete;
    WithoutFileOverride& operator=(const WithoutFileOverride&) = delete;

private:
    bool dropped_ = false;
};

}  // namespace soak
