// Files, processes and waiting, for the tests of the POSIX stand-ins.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace posix_test {

using test_support::TempDir;
using test_support::write_file;

// A copy of the marker tool (MARKER_TOOL) at `path`, with the given mode.
void place_marker_tool(const std::filesystem::path& path,
                       std::filesystem::perms mode = std::filesystem::perms::owner_all);

// The report of a marker tool at `tool`, once it has been written; none when
// it does not appear within ten seconds.
std::optional<std::map<std::string, std::string>> wait_for_report(const std::filesystem::path& tool);

// Lets a waiting marker tool end.
void release(const std::filesystem::path& tool);

// Processes whose parent is `parent`, zombies included, as "pid state".
std::vector<std::string> children_of(pid_t parent);

}  // namespace posix_test
