#include "platform/qt/colours.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>
#include <QtGlobal>
#if QT_VERSION >= QT_VERSION_CHECK(6, 10, 0)
#include <QAccessibilityHints>
#endif

namespace platform::qt {

namespace {

Rgb rgb(const QColor& colour)
{
    return {static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
            static_cast<std::uint8_t>(colour.blue())};
}

// Before 6.10 Qt tells no contrast preference: a high-contrast theme is
// known by its palette alone, and the contrast rule has to do.
bool high_contrast_asked()
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 10, 0)
    return QGuiApplication::styleHints()->accessibility()->contrastPreference() == Qt::ContrastPreference::HighContrast;
#else
    return false;
#endif
}

}  // namespace

Scheme scheme_of(const QPalette& palette)
{
    return {.background = rgb(palette.color(QPalette::Window)),
            .text = rgb(palette.color(QPalette::WindowText)),
            .line = rgb(palette.color(QPalette::WindowText)),
            .shadow = rgb(palette.color(QPalette::Dark)),
            .highlight = rgb(palette.color(QPalette::Light)),
            .high_contrast = high_contrast_asked()};
}

QColor qcolor(Rgb colour)
{
    return QColor(colour.red, colour.green, colour.blue);
}

ColouredLabel::ColouredLabel(const QString& text, Rgb own, QWidget* parent) : QLabel(text, parent), own_(own)
{
    take_colour();
}

void ColouredLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
    case QEvent::ThemeChange:
    case QEvent::StyleChange:
        take_colour();
        break;
    default:
        break;
    }
}

// The scheme is the parent's palette, which this label's own text colour
// does not touch; setting the colour sends one more PaletteChange, which
// finds it already right.
void ColouredLabel::take_colour()
{
    const QPalette scheme = parentWidget() ? parentWidget()->palette() : QGuiApplication::palette();
    const QColor colour = qcolor(label_colour(own_, scheme_of(scheme)));
    if (palette().resolveMask() != 0 && palette().color(QPalette::WindowText) == colour)
        return;
    QPalette own;
    own.setColor(QPalette::WindowText, colour);
    setPalette(own);
}

}  // namespace platform::qt
