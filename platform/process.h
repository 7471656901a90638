#pragma once

#include <string>

namespace platform {

class ProcessStarter {
public:
    virtual ~ProcessStarter() = default;

    // Starts the program at exactly `path` (no command interpreter, no
    // splitting at spaces) with a normal, activated window, and does not
    // wait for it. False when nothing could be started.
    virtual bool start_program(const std::string& path) = 0;
};

}  // namespace platform
