// What the files of the Qt window system share: the pictures, the window's
// top-level widget and how a window is made. Not for outside the backend.
#pragma once

#include <QAccessible>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <map>
#include <memory>
#include <string_view>

#include "platform/qt/widgets.h"
#include "platform/window_system.h"

class QAccessibleInterface;

namespace platform::qt {

// Each picture decoded once in the run: decoding an XPM costs more than the
// rest of the window that shows it.
struct Pictures {
    const QPixmap& operator[](Picture which)
    {
        auto found = decoded.find(which);
        if (found == decoded.end())
            found = decoded.emplace(which, picture(which)).first;
        return found->second;
    }

    std::map<Picture, QPixmap> decoded;
};

inline QString text(std::string_view view)
{
    return QString::fromUtf8(view.data(), static_cast<qsizetype>(view.size()));
}

class QtWindow;

// The top-level widget. It outlives its QtWindow by a turn of the event loop
// (deleteLater), so everything it forwards goes through `owner`, which the
// QtWindow clears when it goes.
class Frame : public QWidget {
public:
    using QWidget::QWidget;

    QtWindow* owner = nullptr;
    // What assistive technology is told the window is: a dialog for a
    // fixed-dialog border, a frame otherwise.
    QAccessible::Role role = QAccessible::Window;
    QPointer<QPushButton> default_button;
    QPointer<QPushButton> cancel_button;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
};

// qt_window.cpp
std::unique_ptr<Window> make_window(const Layout& layout, Pictures& pictures);

// qt_accessible.cpp: what assistive technology is told of the backend's own widgets.
QAccessibleInterface* accessible_interface(const QString& key, QObject* object);

// layout_font.cpp: the desktop's face, fitted to the layouts at `dpi`.
QFont layout_font(QFont font, const QWidget& widget, int dpi);

}  // namespace platform::qt
