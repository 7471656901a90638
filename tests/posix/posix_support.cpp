/*
 * Gives the POSIX tests a temporary directory, files with an exact mode, and copies of the marker
 * tool that they can place, wait for and release. A test and a running copy share no memory: they
 * talk through files beside the program, where ".ran" carries the report out and ".done" tells the
 * copy to end. A tool is therefore placed first, started by the code under test, then waited for
 * and released while its directory still exists. Process state is read from /proc, which ties
 * these helpers to Linux.
 */
#include "tests/posix/posix_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace posix_test {

namespace fs = std::filesystem;

TempDir::TempDir()
{
    // mkdtemp replaces the six X's in this buffer, so the string must be writable, and path_ is
    // taken from it only afterwards.
    std::string pattern = (fs::temp_directory_path() / "talvane-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

// Tests take rights away from what they put here; remove_all needs them back.
TempDir::~TempDir()
{
    // Takes errors such as changing the mode of a dangling link's target, so that one failure
    // doesn't stop the cleaning up.
    std::error_code ignored;
    // The top folder comes first, since it can't be listed without rights. Below it, the loop
    // restores a folder's rights before the iterator steps into it.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const auto& entry : fs::recursive_directory_iterator(path_, ignored))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
}

void write_file(const fs::path& path, const std::string& content, std::optional<fs::perms> mode)
{
    {
        // The inner block closes the stream, so the content is written out before the mode
        // changes.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out)
            throw std::runtime_error("cannot write " + path.string());
    }
    fs::permissions(path, mode.value_or(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                        fs::perms::others_read));
}

void place_marker_tool(const fs::path& path, fs::perms mode)
{
    fs::create_directories(path.parent_path());
    // A real copy, because the tool derives its ".ran" and ".done" names from the path it is
    // started by.
    fs::copy_file(MARKER_TOOL, path, fs::copy_options::overwrite_existing);
    fs::permissions(path, mode);
}

std::optional<std::map<std::string, std::string>> wait_for_report(const fs::path& tool)
{
    const fs::path report = tool.string() + ".ran";
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The tool writes a ".tmp" file and renames it to ".ran", so once the name exists the report
    // is complete.
    while (!fs::exists(report)) {
        if (std::chrono::steady_clock::now() > give_up)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::map<std::string, std::string> fields;
    std::ifstream in(report);
    for (std::string line; std::getline(in, line);) {
        // Splits at the first "=", so a value may contain more of them: "argv0=/d/a=b" gives
        // "argv0" and "/d/a=b".
        const auto equals = line.find('=');
        if (equals != std::string::npos)
            fields[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return fields;
}

void release(const fs::path& tool)
{
    // The file may also be made before the tool starts, or for one that never does; the tool looks
    // for it when it begins to wait.
    write_file(tool.string() + ".done", "");
}

std::vector<std::string> children_of(pid_t parent)
{
    std::vector<std::string> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Process folders in /proc are named by number alone; "self" or "meminfo" is passed over.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;  // gone meanwhile
        // "pid (command) state ppid ...", where the command may hold spaces and parentheses.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        // For "12 (a) b) Z 7 ..." the text after the last ")" is " Z 7 ...", which gives state "Z"
        // and parent 7, listed as "12 Z".
        std::string state;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent)
            children.push_back(name + " " + state);
    }
    return children;
}

}  // namespace posix_test
