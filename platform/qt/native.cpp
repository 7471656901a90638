// The services of the Linux build: Qt for the windows, and the POSIX stand-ins
// for the registry, program start and file test.
#include "platform/native.h"

#include <QApplication>

#include "platform/posix/hive_registry.h"
#include "platform/posix/posix_file_test.h"
#include "platform/posix/spawn_process_starter.h"
#include "platform/qt/qt_window_system.h"

namespace platform {

struct Native::State {
    // The program reads no command line: Qt is given only a program name.
    int argc = 1;
    char name[8] = "talvane";
    char* argv[2] = {name, nullptr};
    QApplication application{argc, argv};

    qt::QtWindowSystem windows;
    posix::HiveRegistry registry{posix::default_hive_path()};
    posix::SpawnProcessStarter processes;
    posix::PosixFileTest files;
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
