// Which hive file the program reads: the one its own install put down, found from where the executable is.
#pragma once

#include <string>
#include <string_view>

namespace platform::posix {

// The install layout, relative to the prefix, as the build was configured.
struct InstallLayout {
    std::string_view bindir;      // where the executable goes: "bin"
    std::string_view sysconfdir;  // where the hive's folder goes: "etc", or an absolute folder
    std::string_view configured;  // the hive of the prefix the build was configured for
};

// The hive of the install that holds `executable`: <prefix>/<sysconfdir>/talvane/hklm.reg, with the prefix
// taken as the executable's folder less `bindir`; for the prefixes /usr and /, the system's /etc, where a
// package puts it. An executable that is not at <prefix>/<bindir>/ (a relative or empty path, a build tree)
// gets `configured`.
std::string hive_beside(std::string_view executable, const InstallLayout& layout);

// The hive that this build's program reads when it is the executable at `executable`: the path fixed at configure
// time (TALVANE_HKLM_HIVE) if there is one, else hive_beside() in this build's layout.
std::string hive_for_executable(std::string_view executable);

// This process's own executable, links resolved; empty where the system does not say.
std::string running_executable();

}  // namespace platform::posix
