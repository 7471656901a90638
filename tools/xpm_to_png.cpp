// Build-time helper: checks that a picture keeps to the program's icon rules (32 x 32, at most 16 entries of
// the classic 16-colour palette, a transparent colour) and, given an output path, writes it as PNG.
//
//   talvane_xpm_to_png IN.xpm [OUT.png]

#include <QImage>
#include <QSet>
#include <QString>

#include <cstdio>

#include "tools/icon_rules.h"

namespace {

using icon_rules::in_classic_palette;
using icon_rules::max_colours;
using icon_rules::side;

// Returns an empty text when the picture keeps to the rules, otherwise what is wrong with it.
QString check(const QImage& image)
{
    if (image.width() != side || image.height() != side)
        return QString("is %1 x %2 pixels, not %3 x %3").arg(image.width()).arg(image.height()).arg(side);

    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> colours;
    bool transparent = false;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const QRgb pixel = argb.pixel(x, y);
            const int alpha = qAlpha(pixel);
            if (alpha == 0) {
                transparent = true;
                colours.insert(0);
                continue;
            }
            if (alpha != 255)
                return QString("pixel %1,%2 is partly transparent").arg(x).arg(y);
            if (!in_classic_palette(pixel))
                return QString("pixel %1,%2 has colour #%3, outside the 16-colour palette")
                    .arg(x)
                    .arg(y)
                    .arg(pixel & 0xFFFFFF, 6, 16, QChar('0'));
            colours.insert(pixel);
        }
    }
    if (!transparent)
        return "has no transparent pixel";
    if (colours.size() > max_colours)
        return QString("uses %1 colours, more than %2").arg(colours.size()).arg(max_colours);
    return {};
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s IN.xpm [OUT.png]\n", argv[0]);
        return 2;
    }
    const QString in = QString::fromLocal8Bit(argv[1]);
    const QImage image(in, "XPM");
    if (image.isNull()) {
        std::fprintf(stderr, "%s: cannot read as XPM\n", argv[1]);
        return 1;
    }
    const QString problem = check(image);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s %s\n", argv[1], problem.toLocal8Bit().constData());
        return 1;
    }
    if (argc == 3 && !image.convertToFormat(QImage::Format_ARGB32).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write PNG\n", argv[2]);
        return 1;
    }
    return 0;
}
