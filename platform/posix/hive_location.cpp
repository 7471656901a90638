/*
 * Works out the path of the hive file from where the executable sits. default_hive_path() asks
 * /proc for the running executable and passes the answer to hive_for_executable(), which either
 * returns the path fixed by the build or hands the executable and build_layout() to hive_beside().
 * That last step works on path text alone, so the result may name a file that does not exist.
 */
#include "platform/posix/hive_location.h"

#include <unistd.h>

#include <filesystem>
#include <vector>

#include "platform/posix/hive_registry.h"

#if !defined(TALVANE_HKLM_HIVE_PATH) || !defined(TALVANE_HKLM_HIVE_FIXED) || !defined(TALVANE_INSTALL_BINDIR) ||       \
    !defined(TALVANE_HIVE_BELOW_PREFIX) || !defined(TALVANE_SYSTEM_HIVES)
#error "the hive's path and the install layout come from the build"
#endif

namespace platform::posix {

namespace fs = std::filesystem;

std::string hive_beside(std::string_view executable, const InstallLayout& layout)
{
    const fs::path below{layout.hive_below_prefix};
    if (below.is_absolute())
        return below.lexically_normal().string();

    const fs::path exe = fs::path(executable).lexically_normal();
    const fs::path bindir = fs::path(layout.bindir).lexically_normal();
    if (!exe.is_absolute() || !exe.has_filename() || bindir.empty() || bindir.is_absolute())
        return std::string(layout.configured);

    // Walk the bindir's parts back up from the executable's folder; each must match.
    std::vector<fs::path> parts{bindir.begin(), bindir.end()};
    if (!parts.empty() && parts.back().empty())
        parts.pop_back();  // "bin/" normalises with an empty last part
    fs::path prefix = exe.parent_path();
    // With bindir "bin", /opt/x/bin/prog starts at /opt/x/bin, the last part matches, and the
    // prefix becomes /opt/x.
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        if (prefix == prefix.root_path() || prefix.filename() != *part)
            return std::string(layout.configured);
        prefix = prefix.parent_path();
    }

    for (const SystemHive& system : layout.system) {
        if (prefix == fs::path(system.prefix).lexically_normal())
            return std::string(system.hive);
    }
    return (prefix / below).lexically_normal().string();
}

InstallLayout build_layout()
{
    // Static because the returned layout holds a span over this array, which must outlive the
    // call.
    static constexpr SystemHive system[] = {TALVANE_SYSTEM_HIVES};
    return {TALVANE_INSTALL_BINDIR, TALVANE_HIVE_BELOW_PREFIX, system, TALVANE_HKLM_HIVE_PATH};
}

std::string hive_for_executable(std::string_view executable)
{
    if (TALVANE_HKLM_HIVE_FIXED)
        return TALVANE_HKLM_HIVE_PATH;
    return hive_beside(executable, build_layout());
}

std::string running_executable()
{
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    // readlink does not report truncation, so a result that fills the whole buffer counts as
    // unknown; the empty path then leads hive_beside() to `configured`.
    if (length <= 0 || static_cast<size_t>(length) >= path.size())
        return {};
    path.resize(static_cast<size_t>(length));
    return path;
}

std::string default_hive_path()
{
    return hive_for_executable(running_executable());
}

}  // namespace platform::posix
