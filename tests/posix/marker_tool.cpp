// Stands in for the system information tool: records how it was started in
// "<its path>.ran", then stays alive until "<its path>.done" appears or it
// is itself removed (at most 30 seconds), so that the tests can look at it
// while it runs.
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::string status_line(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0)
            return line.substr(line.find_first_not_of(" \t", field.size() + 1));
    }
    return "?";
}

std::string open_descriptors()
{
    std::string list;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return "?";
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || std::stoi(name) == dirfd(dir))
            continue;
        list += (list.empty() ? "" : ",") + name;
    }
    closedir(dir);
    return list;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 1)
        return 2;
    const std::string self = argv[0];
    char in[4096] = {};
    const ssize_t in_length = readlink("/proc/self/fd/0", in, sizeof in - 1);

    std::ostringstream report;
    report << "argc=" << argc << "\n"
           << "argv0=" << self << "\n"
           << "ppid=" << getppid() << "\n"
           << "sid=" << getsid(0) << "\n"
           << "stdin=" << (in_length > 0 ? std::string(in, static_cast<std::size_t>(in_length)) : "?") << "\n"
           << "fds=" << open_descriptors() << "\n"
           << "ignored=" << status_line("SigIgn") << "\n"
           << "blocked=" << status_line("SigBlk") << "\n";
    {
        std::ofstream out(self + ".tmp");
        out << report.str();
    }
    std::rename((self + ".tmp").c_str(), (self + ".ran").c_str());

    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (access((self + ".done").c_str(), F_OK) != 0 && access(self.c_str(), F_OK) == 0 &&
           std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 0;
}
