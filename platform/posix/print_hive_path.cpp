// Build-time helper for the install checks: prints the hive file that the program of this build reads when it is
// installed as EXECUTABLE (without one: when it is this helper), from the same code the program asks, so that a
// check or the install can find where the hive must go.
//
//   talvane_hive_path [EXECUTABLE]

#include <cstdio>

#include "platform/posix/hive_location.h"

int main(int argc, char** argv)
{
    if (argc > 2) {
        std::fputs("usage: talvane_hive_path [EXECUTABLE]\n", stderr);
        return 2;
    }
    const std::string executable = argc == 2 ? argv[1] : platform::posix::running_executable();
    return std::puts(platform::posix::hive_for_executable(executable).c_str()) < 0 ? 1 : 0;
}
