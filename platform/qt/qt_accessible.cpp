#include <QAccessibleWidget>
#include <QComboBox>

#include "platform/qt/qt_window.h"
#include "platform/qt/widgets.h"

namespace platform::qt {

// Qt reports a top-level QWidget as a client area ("filler" to AT-SPI), and a
// screen reader then neither names the window as one nor reads a dialog's
// labels when it opens. A picture box, a frame to Qt, would be read as a
// window of its own: it is an image where it shows a picture, and a canvas
// where it is an empty area for the program to draw in (a screen reader says
// nothing of a focused panel but its name).
QAccessibleInterface* accessible_interface(const QString&, QObject* object)
{
    if (auto* frame = dynamic_cast<Frame*>(object))
        return new QAccessibleWidget(frame, frame->role);
    if (auto* box = qobject_cast<PictureBox*>(object))
        return new QAccessibleWidget(box, box->picture().isNull() ? QAccessible::Canvas : QAccessible::Graphic);
    if (auto* combo = qobject_cast<QComboBox*>(object); combo && !combo->accessibleName().isEmpty())
        return new ComboBoxAccessible(combo);
    return nullptr;
}

}  // namespace platform::qt
