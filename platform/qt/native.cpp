// The services of the Linux build: Qt for the windows, and the POSIX stand-ins
// for the registry, program start and file test.
#include "platform/native.h"

#include <QApplication>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/qt/layout_scale.h"
#include "platform/qt/platform_choice.h"

#include "platform/posix/hive_registry.h"
#include "platform/posix/posix_file_test.h"
#include "platform/posix/spawn_process_starter.h"
#include "platform/qt/qt_window_system.h"

namespace platform {

namespace {

// As an argument rather than QT_QPA_PLATFORM, so that the System Information
// tool does not inherit the choice.
std::string chosen_platform()
{
    return std::string(qt::platform_for(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY")));
}

}  // namespace

struct Native::State {
    // The program reads no command line: Qt is given only the name it was
    // started by ("talvane" when it has none), which X11 takes as the
    // window's instance name, and the platform chosen for it.
    std::string platform = chosen_platform();
    char fallback[8] = "talvane";
    char platform_option[10] = "-platform";
    char* argv[4] = {program_invocation_name && *program_invocation_name ? program_invocation_name : fallback,
                     platform.empty() ? nullptr : platform_option, platform.empty() ? nullptr : platform.data(),
                     nullptr};
    int argc = platform.empty() ? 1 : 3;
    qt::LayoutScale scale;
    QApplication application{argc, argv};

    qt::QtWindowSystem windows;
    posix::HiveRegistry registry{posix::default_hive_path()};
    posix::SpawnProcessStarter processes;
    posix::PosixFileTest files;
    Services services{windows, registry, processes, files};
};

Native::Native() : state_(std::make_unique<State>())
{
    state_->scale.application_made();
    // The desktop entry's name, whatever the executable is called: Wayland's
    // app_id comes from the one, X11's window class from the other, and task
    // bars match them against the entry.
    const QString entry = QStringLiteral("talvane");
    QGuiApplication::setDesktopFileName(entry);
    QCoreApplication::setApplicationName(entry);
}

Native::~Native() = default;

Services& Native::services()
{
    return state_->services;
}

}  // namespace platform
