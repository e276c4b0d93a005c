/*
 * Converts between twips and whole pixels by the primary screen's logical DPI, which is asked for
 * anew at each conversion.
 */
#include "qtkit/Twips.h"

#include <QGuiApplication>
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

int TwipsToPixels(int twips) { return static_cast<int>(std::lround(twips * LogicalDpi() / 1440.0)); }

int PixelsToTwips(int pixels) { return static_cast<int>(std::lround(pixels * 1440.0 / LogicalDpi())); }

QRect TwipsRect(int left, int top, int width, int height)
{
    // Each value is rounded by itself: at 96 dpi a left of 7 and a width of 7 both give 0, though
    // 14 twips give 1.
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

void PlaceInTwips(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(TwipsRect(left, top, width, height));
}

}  // namespace sorenta
