#include "platform/native.h"

#include "platform/win32/win32_backend.h"

namespace platform {

struct Native::State {
    win32::WindowSystem windows;
    win32::Registry registry;
    win32::ProcessStarter processes;
    win32::FileTest files;
    Services services{windows, registry, processes, files};
};

Native::Native() : state_(std::make_unique<State>())
{
}

Native::~Native() = default;

Services& Native::services()
{
    return state_->services;
}

} // namespace platform
