#include "tests/support/files.h"

#include <chrono>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace test_support {

namespace fs = std::filesystem;

// create_directory says whether it made the folder, so two tests (or two
// programs) never share one.
TempDir::TempDir()
{
    static std::mt19937_64 names{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = fs::temp_directory_path() / ("talvane-" + std::to_string(names() % 100000000));
        std::error_code error;
        if (fs::create_directory(candidate, error)) {
            fs::permissions(candidate, fs::perms::owner_all, error);
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

// Tests take rights away from what they put here, which remove_all needs
// back; on Windows a program that just ran may hold its file a moment longer.
TempDir::~TempDir()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::error_code error;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
        for (const auto& entry : fs::recursive_directory_iterator(path_, error))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
        error.clear();
        fs::remove_all(path_, error);
        if (!error)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void write_file(const fs::path& path, const std::string& content, std::optional<fs::perms> mode)
{
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out)
            throw std::runtime_error("cannot write " + path.string());
    }
    fs::permissions(path, mode.value_or(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                        fs::perms::others_read));
}

}  // namespace test_support
