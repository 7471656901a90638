// The program as app/main.cpp and the Linux services make it, but reading the
// hive file named on its command line, so that a test can give the About box
// a System Information tool that is not there; with --about after it, the
// About box open from the start too, where no keys can be typed to open it.
#include <QApplication>
#include <QTimer>
#include <cstring>

#include "about/form2.h"
#include "app/project1.h"
#include "platform/posix/hive_registry.h"
#include "platform/posix/posix_file_test.h"
#include "platform/posix/spawn_process_starter.h"
#include "platform/qt/qt_window_system.h"

int main(int argc, char** argv)
{
    const bool about = argc == 3 && std::strcmp(argv[2], "--about") == 0;
    if (argc != 2 && !about)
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
    if (about)
        QTimer::singleShot(0, &application, [&app] { app.show<Form2>(); });
    return app.run();
}
