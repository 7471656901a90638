#include "tests/soak/soak_support.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace soak {

namespace {

std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + '"';
}

bool set_capabilities(bool with_file_override)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    const auto bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    if (with_file_override)
        data[0].effective |= bits & data[0].permitted;
    else
        data[0].effective &= ~bits;
    return ::syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "talvane-soak-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::filesystem::path& path, const std::string& content, std::filesystem::perms mode)
{
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << content;
        if (!file)
            throw std::runtime_error("cannot write " + path.string());
    }
    std::filesystem::permissions(path, mode);
}

std::string hive_text(const std::string& tool_path, const std::string& tool_folder)
{
    std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
    if (!tool_path.empty())
        text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO]\r\n\"PATH\"=" + quoted(tool_path) +
                "\r\n\r\n";
    if (!tool_folder.empty())
        text += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools Location]\r\n\"MSINFO\"=" +
                quoted(tool_folder) + "\r\n";
    return text;
}

int open_descriptors()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

bool no_children()
{
    int status = 0;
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
