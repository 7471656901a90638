// Opens and closes the About box many times through the shell, on the real
// Qt backend (offscreen unless a platform is chosen), and prints the time per
// cycle and the resident memory after 100 cycles and after 10,000. Each close
// ends with the main window active, as a window manager would leave it, so
// that a program that hands the keyboard back itself and one that leaves it
// to the window manager are measured doing the same work (the main window
// repainted as it becomes active).
#include <QApplication>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "about/form2.h"
#include "app/project1.h"
#include "main_window/form1.h"
#include "platform/native.h"

namespace {

long vm_rss_kib()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// Lets the toolkit finish what the last step queued, deferred deletions included,
// as its event loop would between two user actions.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv)
{
    const long cycles = argc > 1 ? std::atol(argv[1]) : 10'000;
    const long warm = 100;
    if (cycles <= warm) {
        std::fprintf(stderr, "usage: about_cycle [cycles > %ld]\n", warm);
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    platform::Native native;
    Project1 app(native.services());
    app.show<Form1>();
    settle();

    QWidget* main_window = QApplication::activeWindow();
    if (!main_window) {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible())
                main_window = widget;
    }
    long handed_back = 0;
    auto cycle = [&] {
        app.show<Form2>();
        settle();
        app.unload<Form2>();
        settle();
        if (main_window && QApplication::activeWindow() != main_window) {
            main_window->activateWindow();
            settle();
            ++handed_back;
        }
    };

    for (long i = 0; i < warm; ++i)
        cycle();
    const long rss_warm = vm_rss_kib();
    const auto widgets_warm = QApplication::allWidgets().size();

    const auto start = std::chrono::steady_clock::now();
    long rss_mid = 0;
    for (long i = warm; i < cycles; ++i) {
        cycle();
        if (i + 1 == cycles / 2)
            rss_mid = vm_rss_kib();
    }
    const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
    const long rss_end = vm_rss_kib();
    const auto widgets_end = QApplication::allWidgets().size();

    std::printf("about_cycles %ld\n", cycles);
    std::printf("about_cycle_us %.1f\n", elapsed.count() / static_cast<double>(cycles - warm));
    std::printf("about_rss_kib_after_%ld %ld\n", warm, rss_warm);
    std::printf("about_rss_kib_after_%ld %ld\n", cycles / 2, rss_mid);
    std::printf("about_rss_kib_after_%ld %ld\n", cycles, rss_end);
    std::printf("about_rss_growth_bytes_per_cycle %.1f\n",
                static_cast<double>(rss_end - rss_warm) * 1024.0 / static_cast<double>(cycles - warm));
    std::printf("about_live_widgets_after_%ld %lld\n", warm, static_cast<long long>(widgets_warm));
    std::printf("about_live_widgets_after_%ld %lld\n", cycles, static_cast<long long>(widgets_end));
    std::printf("about_main_window_activated_by_the_benchmark %ld of %ld cycles\n", handed_back, cycles);
    app.unload<Form1>();
    return 0;
}
