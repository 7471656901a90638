// The user's scheme as Qt's palette gives it, and a label in a colour of its
// own that gives way to the scheme where it cannot be read there.
#pragma once

#include <QLabel>
#include <QPalette>

#include "platform/colour_contrast.h"

namespace platform::qt {

// Labels and lines are drawn on the window colour; a sunken edge in the
// palette's dark and light, as the picture box's.
Scheme scheme_of(const QPalette& palette);

QColor qcolor(Rgb colour);

// Follows every change of the palette or the theme while it is shown.
class ColouredLabel : public QLabel {
    Q_OBJECT

public:
    ColouredLabel(const QString& text, Rgb own, QWidget* parent);

protected:
    void changeEvent(QEvent* event) override;

private:
    void take_colour();

    Rgb own_;
};

}  // namespace platform::qt
