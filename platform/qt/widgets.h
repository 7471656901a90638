// The two widgets of the backend that Qt has no ready-made class for.
#pragma once

#include <QFrame>
#include <QListWidget>
#include <QPixmap>
#include <QWidget>
#include <vector>

#include "platform/window_system.h"

namespace platform::qt {

// A window's client area: the parent of every control, with the layout's
// lines painted on it.
class ClientArea : public QWidget {
    Q_OBJECT

public:
    ClientArea(std::span<const Line> lines, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Line> lines_;
};

// A list box whose arrow keys select the item they land on, also when there
// is only the one item the caret already stands on.
class ListBox : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A picture inside a sunken edge of 2 pixels of the 96-DPI design, both
// scaled to the window's logical DPI. The box and each side of its edge are
// placed in twips, as the other controls are, so that box, edge and picture
// add up at any DPI: at 120 DPI the About box's 45-pixel box holds its
// 40-pixel picture with 3 pixels of edge left of and above it, 2 right and
// below.
class PictureBox : public QFrame {
    Q_OBJECT

public:
    static constexpr int edge_twips = 2 * twips_per_inch / 96;

    PictureBox(QPixmap picture, QWidget* parent);

    const QPixmap& picture() const { return picture_; }
    // The picture and its edge, for a box that sizes itself to it.
    QSize fitted_twips() const;
    void place(QRect twips, int dpi);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
    QSize picture_size_;
};

QPixmap picture(Picture which);

}  // namespace platform::qt
