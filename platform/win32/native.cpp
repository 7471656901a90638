#include "platform/native.h"

#include "platform/win32/win32_backend.h"

namespace platform {

struct Native::State {
    platform::win32::WindowSystem windows;
    platform::win32::Registry registry;
    platform::win32::ProcessStarter processes;
    platform::win32::FileTest files;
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

}  // namespace platform
