// The services of the platform the program was built for. Each backend
// folder defines Native::State; exactly one is linked.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace platform {

class Native {
public:
    Native();
    ~Native();
    Native(const Native&) = delete;
    Native& operator=(const Native&) = delete;

    Services& services();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform
