// Everything the program reaches outside itself, handed to the shell at start.
#pragma once

#include "platform/file_test.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/window_system.h"

namespace platform {

struct Services {
    WindowSystem& windows;
    Registry& registry;
    ProcessStarter& processes;
    FileTest& files;
};

}  // namespace platform
