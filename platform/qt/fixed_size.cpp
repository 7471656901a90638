#include "platform/qt/fixed_size.h"

#include <QVariant>
#include <QWindow>

namespace platform::qt {

bool keep_unmaximised(QWindow& window)
{
    if (window.property("talvane-fixed").toBool())
        return false;
    window.setProperty("talvane-fixed", true);
    QWindow* handle = &window;
    QObject::connect(handle, &QWindow::windowStateChanged, handle, [handle](Qt::WindowState) {
        const Qt::WindowStates unwanted = Qt::WindowMaximized | Qt::WindowFullScreen;
        if (handle->windowStates() & unwanted)
            handle->setWindowStates(handle->windowStates() & ~unwanted);
    });
    return true;
}

}  // namespace platform::qt
