/*
 * Converts between twips (1440 to the inch) and pixels, and supplies a Japanese font and a title
 * colour for the widgets. The conversions go through LogicalDpi, which asks the primary screen on
 * each call, so results follow its current setting.
 */
#include "platform/gui/Twips.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace sorenta {

namespace {

double LogicalDpi()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        return screen->logicalDotsPerInch();
    return 96.0;
}

}  // namespace

// Rounds to the nearest pixel: at 96 dpi 15 twips make one pixel, so 1000 twips give 67, and 67
// pixels give back 1005.
int TwipsToPixels(int twips) { return static_cast<int>(std::lround(twips * LogicalDpi() / 1440.0)); }

int PixelsToTwips(int pixels) { return static_cast<int>(std::lround(pixels * 1440.0 / LogicalDpi())); }

// The four values are rounded separately, so at 96 dpi left 7 and width 7 both become 0, although
// 14 twips would round to 1.
QRect TwipsRect(int left, int top, int width, int height)
{
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

void PlaceInTwips(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(TwipsRect(left, top, width, height));
}

QFont JapaneseUiFont(double points)
{
    static const QStringList candidates{QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                                        QStringLiteral("Noto Sans CJK JP"), QStringLiteral("IPAPGothic"),
                                        QStringLiteral("IPAexGothic")};
    QFont font;
    const QStringList families = QFontDatabase::families();
    // The first installed candidate wins; with none installed the application's default family
    // stays.
    for (const QString& candidate : candidates) {
        if (families.contains(candidate)) {
            font.setFamily(candidate);
            break;
        }
    }
    font.setPointSizeF(points);
    return font;
}

QColor SystemColour9()
{
    // Colour 9 is the text of an active title bar; the palette's nearest is the highlighted text.
    return QApplication::palette().color(QPalette::Active, QPalette::HighlightedText);
}

}  // namespace sorenta
