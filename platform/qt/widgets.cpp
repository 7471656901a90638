#include "platform/qt/widgets.h"

#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "platform/qt/qt_window_system.h"

namespace platform::qt {

namespace {

#include "app/icons/about.xpm"
#include "app/icons/talvane.xpm"

}  // namespace

ClientArea::ClientArea(std::span<const Line> lines, QWidget* parent)
    : QWidget(parent), lines_(lines.begin(), lines.end())
{
}

// A wide line grows to the right of a vertical line and below a horizontal
// one, whatever its style: that keeps it inside the bounds it was drawn along,
// and the About box's separator needs its white line below the grey one.
void ClientArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (const Line& line : lines_) {
        const QColor colour = line.colour ? QColor(line.colour->red, line.colour->green, line.colour->blue)
                                          : palette().color(QPalette::WindowText);
        const int x1 = pixels(line.x1), y1 = pixels(line.y1), x2 = pixels(line.x2), y2 = pixels(line.y2);
        const int width = std::max(line.width_pixels, 1);
        if (y1 == y2) {
            painter.fillRect(std::min(x1, x2), y1, std::abs(x2 - x1), width, colour);
        }
        else if (x1 == x2) {
            painter.fillRect(x1, std::min(y1, y2), width, std::abs(y2 - y1), colour);
        }
        else {
            painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(x1, y1, x2, y2);
        }
    }
}

void ListBox::keyPressEvent(QKeyEvent* event)
{
    QListWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (QListWidgetItem* item = currentItem(); item && !item->isSelected())
            item->setSelected(true);
        break;
    default:
        break;
    }
}

PictureBox::PictureBox(QPixmap picture, QWidget* parent) : QFrame(parent), picture_(std::move(picture))
{
    // WinPanel is the two-pixel sunken border whatever the style.
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
}

QSize PictureBox::fitted_size() const
{
    const int border = frameWidth();
    return picture_.deviceIndependentSize().toSize() + QSize(2 * border, 2 * border);
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(contentsRect().topLeft(), picture_);
}

QPixmap picture(Picture which)
{
    switch (which) {
    case Picture::application_icon:
        return QPixmap(talvane_xpm);
    case Picture::about_picture:
        return QPixmap(about_xpm);
    case Picture::none:
        break;
    }
    return {};
}

}  // namespace platform::qt
