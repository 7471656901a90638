// Temporary folders holding copies of the marker program, and the markers
// it leaves when it runs.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/support/files.h"

namespace test_files {

namespace fs = std::filesystem;

inline fs::path own_folder()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length == MAX_PATH)
        throw std::runtime_error("GetModuleFileNameW failed");
    return fs::path(std::wstring(path, length)).parent_path();
}

// Built beside the test programs.
inline fs::path marker_program()
{
    return own_folder() / L"test_marker.exe";
}

// The shared temporary folder, with what the Windows tests put in it.
class TempDir : public test_support::TempDir {
public:
    // Copies the marker program to `relative` and returns its full path.
    std::string add_marker(const std::string& relative) const
    {
        const fs::path target = *this / relative;
        fs::create_directories(target.parent_path());
        fs::copy_file(marker_program(), target, fs::copy_options::overwrite_existing);
        return target.string();
    }

    // An empty file, made with the given attributes.
    std::string add_file(const std::string& relative, DWORD attributes = FILE_ATTRIBUTE_NORMAL) const
    {
        const fs::path target = *this / relative;
        fs::create_directories(target.parent_path());
        HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            throw std::runtime_error("cannot create " + target.string());
        CloseHandle(file);
        return target.string();
    }

    std::string add_folder(const std::string& relative) const
    {
        fs::create_directories(*this / relative);
        return (*this / relative).string();
    }
};

// How the marker program at `program` was started, once it has run.
struct Report {
    std::string command_line;
    bool show_window_set = false;
    int show_window = -1;
};

inline std::optional<Report> marker_of(const std::string& program)
{
    const fs::path marker = fs::path(program + ".ran");
    HANDLE file = CreateFileW(marker.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::wstring text(4096, L'\0');
    DWORD read = 0;
    const BOOL ok = ReadFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &read, nullptr);
    CloseHandle(file);
    if (!ok)
        return std::nullopt;
    text.resize(read / sizeof(wchar_t));
    const auto line_end = text.find(L'\n');
    if (line_end == std::wstring::npos)
        return std::nullopt;
    Report report;
    report.command_line = fs::path(text.substr(0, line_end)).string();
    int set = 0;
    if (swscanf(text.c_str() + line_end + 1, L"%d %d", &set, &report.show_window) != 2)
        return std::nullopt;
    report.show_window_set = set != 0;
    return report;
}

// The started program runs on its own: wait until its marker is complete.
inline std::optional<Report> wait_for_marker(const std::string& program)
{
    for (int attempt = 0; attempt < 600; ++attempt) {
        if (auto report = marker_of(program))
            return report;
        Sleep(50);
    }
    return std::nullopt;
}

// Whether the marker program at `program` ran, started as the launcher starts
// a program: its quoted path alone for command line, shown as a normal window.
inline testing::AssertionResult ran_quoted_and_shown(const std::string& program)
{
    const auto report = wait_for_marker(program);
    if (!report)
        return testing::AssertionFailure() << "the program did not run";
    if (report->command_line != "\"" + program + "\"")
        return testing::AssertionFailure() << "its command line is " << report->command_line;
    if (!report->show_window_set || report->show_window != SW_SHOWNORMAL)
        return testing::AssertionFailure()
               << "shown with " << (report->show_window_set ? report->show_window : -1) << ", not SW_SHOWNORMAL";
    return testing::AssertionSuccess();
}

}  // namespace test_files
