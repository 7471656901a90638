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

// A picture inside a sunken 2-pixel border, both scaled from 96 DPI to the
// window's logical DPI.
class PictureBox : public QFrame {
    Q_OBJECT

public:
    PictureBox(QPixmap picture, QWidget* parent);

    const QPixmap& picture() const { return picture_; }
    // The border and the picture, for a box that sizes itself to it.
    QSize fitted_size() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
};

QPixmap picture(Picture which);

}  // namespace platform::qt
