// Build-time helper for the install checks: prints the hive file that the program of this build reads, from the
// same code the program asks, so that a check can find where the install must have put it.
//
//   talvane_hive_path

#include <cstdio>

#include "platform/posix/hive_registry.h"

int main()
{
    return std::puts(platform::posix::default_hive_path().c_str()) < 0 ? 1 : 0;
}
