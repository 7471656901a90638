#pragma once

#include <string>

#include "platform/process.h"

namespace platform::posix {

// Runs the program at exactly the path, backslashes read as separators, as
// its only argument: no shell, no splitting, no PATH search (a name without
// a separator is taken relative to the working directory). The program
// belongs to a session of its own, is no child of this process (so it
// leaves no zombie and outlives it), reads its standard input from
// /dev/null and inherits no other descriptor than its standard output and
// error. False, before returning, when it could not be executed.
class SpawnProcessStarter : public ProcessStarter {
public:
    bool start_program(const std::string& path) override;
};

}  // namespace platform::posix
