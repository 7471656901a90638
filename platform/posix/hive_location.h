// Which hive file the program reads: the one its own install put down, found from where the executable is.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace platform::posix {

// A prefix whose hive is not below it.
struct SystemHive {
    std::string_view prefix;  // "/usr"
    std::string_view hive;    // "/etc/talvane/hklm.reg"
};

// The install layout as the build was configured (cmake/hive_path.cmake says where an install puts its hive).
struct InstallLayout {
    std::string_view bindir;             // where the executable goes, relative to the prefix: "bin"
    std::string_view hive_below_prefix;  // "etc/talvane/hklm.reg"; when absolute, the hive of every prefix
    std::span<const SystemHive> system;  // the prefixes whose hive is elsewhere
    std::string_view configured;         // the hive of the prefix the build was configured for
};

// The hive of the install that holds `executable`, with the prefix taken as the executable's folder less `bindir`:
// that of a system prefix, else <prefix>/<hive_below_prefix>. An executable that is not at <prefix>/<bindir>/ (a
// relative or empty path, a build tree) gets `configured`.
std::string hive_beside(std::string_view executable, const InstallLayout& layout);

// This build's layout, as configured.
InstallLayout build_layout();

// The hive that this build's program reads when it is the executable at `executable`: the path fixed at configure
// time (TALVANE_HKLM_HIVE) if there is one, else hive_beside() in this build's layout.
std::string hive_for_executable(std::string_view executable);

// This process's own executable, links resolved; empty where the system does not say.
std::string running_executable();

}  // namespace platform::posix
