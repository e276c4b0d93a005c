#pragma once

#include <QPoint>
#include <QSize>

namespace sorenta {

// A window's place saved in twips, as it is put on the screen in pixels. A place that no screen
// shows would leave the window out of sight: the default place stands in for it.
struct ScreenPlace {
    QPoint twips;
    QPoint pixels;
};
ScreenPlace PlaceOnSomeScreen(QPoint savedTwips, QPoint defaultTwips, QSize windowSize);

// The twips to save for a window now at pixels: the saved twips while it still stands where they
// put it (pixels round, so converting back would drift at every exit), else the pixels in twips.
QPoint TwipsToSave(const ScreenPlace& placed, QPoint pixels);

}  // namespace sorenta
