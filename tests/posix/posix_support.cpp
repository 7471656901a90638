#include "tests/posix/posix_support.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace posix_test {

namespace fs = std::filesystem;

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
