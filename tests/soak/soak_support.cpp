/*
 * Helpers that let a soak test prepare a hive, count what the process holds and lose root's file
 * override for a while. WithoutFileOverride lowers two effective capabilities through
 * set_capabilities and raises them again when destroyed, which must happen on the same thread.
 */
#include "tests/soak/soak_support.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "tests/support/hive_text.h"

namespace soak {

namespace {

using test_support::hive_quoted;

bool set_capabilities(bool with_file_override)
{
    // Pid 0 means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    // Both capabilities have numbers below 32, so data[0] holds them. The permitted set is never
    // reduced, which is what lets them be raised again.
    const auto bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    if (with_file_override)
        data[0].effective |= bits & data[0].permitted;
    else
        data[0].effective &= ~bits;
    return ::syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

std::string hive_text(const std::string& tool_path, const std::string& tool_folder)
{
    std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
    if (!tool_path.empty())
        text +=
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\r\n\"PATH\"=" + hive_quoted(tool_path) +
            "\r\n\r\n";
    if (!tool_folder.empty())
        text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools Location]\r\n\"MSINFO\"=" +
                hive_quoted(tool_folder) + "\r\n";
    return text;
}

int open_descriptors()
{
    int count = 0;
    // The iterator's own descriptor is counted too, so compare two results rather than reading one
    // as exact.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

bool no_children()
{
    int status = 0;
    // WNOHANG gives 0 for a running child; a zombie is reaped by this call and its pid returned.
    return ::waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

WithoutFileOverride::WithoutFileOverride()
{
    if (::geteuid() != 0)
        return;
    if (!set_capabilities(false))
        throw std::runtime_error("cannot give up the file permission override");
    dropped_ = true;
}

WithoutFileOverride::~WithoutFileOverride()
{
    if (dropped_)
        set_capabilities(true);
}

}  // namespace soak
