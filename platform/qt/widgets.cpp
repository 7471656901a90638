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
    const int dpi = dpi_of(*this);
    for (const Line& line : lines_) {
        const QColor colour = line.colour ? QColor(line.colour->red, line.colour->green, line.colour->blue)
                                          : palette().color(QPalette::WindowText);
        const int x1 = pixels(line.x1, dpi), y1 = pixels(line.y1, dpi);
        const int x2 = pixels(line.x2, dpi), y2 = pixels(line.y2, dpi);
        const int width = std::max(design_pixels(line.width_pixels, dpi), 1);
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
    // The edge is drawn here, so that it grows with the DPI as the rest does.
    setFrameStyle(QFrame::NoFrame);
}

QSize PictureBox::fitted_twips() const
{
    const QSize inner = picture_.deviceIndependentSize().toSize() * (twips_per_inch / 96);
    return inner + QSize(2 * edge_twips, 2 * edge_twips);
}

void PictureBox::place(QRect twips, int dpi)
{
    setGeometry(pixels(twips.x(), dpi), pixels(twips.y(), dpi), pixels(twips.width(), dpi),
                pixels(twips.height(), dpi));
    const int leading = pixels(edge_twips, dpi);
    setContentsMargins(leading, leading, pixels(twips.width(), dpi) - pixels(twips.width() - edge_twips, dpi),
                       pixels(twips.height(), dpi) - pixels(twips.height() - edge_twips, dpi));
    const QSize design = picture_.deviceIndependentSize().toSize();
    picture_size_ = QSize(design_pixels(design.width(), dpi), design_pixels(design.height(), dpi));
}

// The sunken edge of WinPanel whatever the style, in two bands, the outer one
// taking the odd pixel: dark over light outside, shadow over midlight inside.
void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QMargins edge = contentsMargins();
    const auto half = [](int pixels) { return (pixels + 1) / 2; };
    const QMargins outer(half(edge.left()), half(edge.top()), half(edge.right()), half(edge.bottom()));
    const auto band = [&](const QMargins& inset, const QMargins& thickness, const QColor& top_left,
                          const QColor& bottom_right) {
        const QRect r = rect().marginsRemoved(inset);
        painter.fillRect(r.left(), r.bottom() + 1 - thickness.bottom(), r.width(), thickness.bottom(), bottom_right);
        painter.fillRect(r.right() + 1 - thickness.right(), r.top(), thickness.right(), r.height(), bottom_right);
        painter.fillRect(r.left(), r.top(), r.width(), thickness.top(), top_left);
        painter.fillRect(r.left(), r.top(), thickness.left(), r.height(), top_left);
    };
    band({}, outer, palette().color(QPalette::Dark), palette().color(QPalette::Light));
    band(outer, edge - outer, palette().color(QPalette::Shadow), palette().color(QPalette::Midlight));
    if (!picture_.isNull())
        painter.drawPixmap(QRect(contentsRect().topLeft(), picture_size_), picture_);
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
