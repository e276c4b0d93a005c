#pragma once

#include <QRect>

class QWidget;

namespace sorenta {

// Window and control places are given in twips (1/1440 inch): 15 twips a pixel at 96 dpi.
// The conversion uses the screen's logical DPI.
int TwipsToPixels(int twips);
int PixelsToTwips(int pixels);
QRect TwipsRect(int left, int top, int width, int height);

// Places a widget at left, top with width x height, all in twips.
void PlaceInTwips(QWidget* widget, int left, int top, int width, int height);

}  // namespace sorenta
