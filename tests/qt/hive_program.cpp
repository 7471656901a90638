// The program as app/main.cpp and the Linux services make it, but reading the
// hive file named on its command line, so that a test can give the About box
// a System Information tool that is not there.
#include <QApplication>

#include "app/project1.h"
#include "platform/posix/hive_registry.h"
#include "platform/posix/posix_file_test.h"
#include "platform/posix/spawn_process_starter.h"
#include "platform/qt/qt_window_system.h"

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    int qt_argc = 1;
    char* qt_argv[] = {argv[0], nullptr};
    QApplication application(qt_argc, qt_argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("talvane"));
    QCoreApplication::setApplicationName(QStringLiteral("talvane"));

    platform::qt::QtWindowSystem windows;
    platform::posix::HiveRegistry registry{argv[1]};
    platform::posix::SpawnProcessStarter processes;
    platform::posix::PosixFileTest files;
    platform::Services services{windows, registry, processes, files};
    Project1 app(services);
    return app.run();
}
