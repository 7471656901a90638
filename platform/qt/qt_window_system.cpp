#include "platform/qt/qt_window_system.h"

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <utility>

#include "platform/qt/qt_window.h"

namespace platform::qt {

int dpi_of(const QWidget& widget)
{
    return widget.logicalDpiX();
}

bool can_place_windows()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QtWindowSystem::QtWindowSystem() : pictures_(std::make_unique<Pictures>())
{
    QGuiApplication::setQuitOnLastWindowClosed(false);  // the shell ends the run
    QAccessible::installFactory(accessible_interface);
    QApplication::setWindowIcon((*pictures_)[Picture::application_icon]);
}

QtWindowSystem::~QtWindowSystem()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::unique_ptr<Window> QtWindowSystem::create_window(const Layout& layout)
{
    return make_window(layout, *pictures_);
}

void QtWindowSystem::message_box(std::string_view caption, std::string_view message)
{
    QMessageBox box(QMessageBox::NoIcon, text(caption), text(message), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    if (QAbstractButton* ok = box.button(QMessageBox::Ok))
        ok->setIcon(QIcon());  // some styles decorate it; the box has no icon at all
    box.setWindowModality(Qt::ApplicationModal);
    // The box has no owner to hand the keyboard back to, and not every
    // window manager gives it back to the window the user was in.
    const QPointer<QWidget> previous = QApplication::activeWindow();
    box.exec();
    if (previous && previous->isVisible())
        previous->activateWindow();
}

int QtWindowSystem::run()
{
    int code = 0;
    if (!std::exchange(quit_requested_, false)) {
        running_ = true;
        code = QApplication::exec();
        running_ = false;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return code;
}

void QtWindowSystem::quit()
{
    // exit() is lost when no loop runs yet, so the next run() is told instead.
    if (running_)
        QCoreApplication::exit(0);
    else
        quit_requested_ = true;
}

}  // namespace platform::qt
