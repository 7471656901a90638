#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <optional>

#include "platform/qt/layout_face.h"
#include "platform/qt/qt_window.h"
#include "platform/twips.h"

namespace platform::qt {

// The layouts were drawn for a small 8-point face whose lines are 13 pixels
// apart at 96 DPI (195 twips); the larger desktop default would clip
// captions and the About text, and so would a face of taller lines (Noto
// Sans' are 15 pixels at 8 points), which is made smaller until its lines fit.
// The desktop's face at its own size, which the toolkit loads at start
// anyway, tells which size to try, so that no size is loaded only to be
// measured.
QFont layout_font(QFont font, const QWidget& widget, int dpi)
{
    std::optional<FaceLines> known;
    if (font.pointSizeF() <= 0 || font.pointSizeF() > largest_layout_points) {
        const QFont as_is(font, &widget);
        const QFontMetricsF metrics(as_is);
        known = FaceLines{metrics.ascent(), metrics.descent(), QFontInfo(as_is).pixelSize()};
    }
    const double points = fitted_points(font.pointSizeF(), pixels_at_dpi(195, dpi), dpi, known, [&](double size) {
        font.setPointSizeF(size);
        return QFontMetrics(font, &widget).height();
    });
    font.setPointSizeF(points);
    return font;
}

}  // namespace platform::qt
