// Folders and files the tests make, on Linux and on Windows alike.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace test_support {

// A fresh folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// The file's mode is 644 unless one is given, whatever the umask: a hive that
// group or others may write is not read.
void write_file(const std::filesystem::path& path, const std::string& content,
                std::optional<std::filesystem::perms> mode = std::nullopt);

}  // namespace test_support
