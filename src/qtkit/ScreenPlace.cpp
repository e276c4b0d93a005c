/*
 * Decides where a saved window opens and what is written back later, keeping the twips together
 * with the pixels they gave so that an unmoved window saves exactly what was loaded.
 */
#include "qtkit/ScreenPlace.h"

#include "qtkit/Twips.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

namespace sorenta {

namespace {

QPoint ToPixels(QPoint twips) { return QPoint(TwipsToPixels(twips.x()), TwipsToPixels(twips.y())); }

}  // namespace

ScreenPlace PlaceOnSomeScreen(QPoint savedTwips, QPoint defaultTwips, QSize windowSize)
{
    const QPoint pixels = ToPixels(savedTwips);
    const QList<QScreen*> screens = QGuiApplication::screens();
    // With no screens listed there is nothing to test against, so the saved place is kept.
    bool onScreen = screens.isEmpty();
    for (const QScreen* screen : screens)
        onScreen = onScreen || screen->geometry().intersects(QRect(pixels, windowSize));
    if (onScreen)
        return {savedTwips, pixels};
    return {defaultTwips, ToPixels(defaultTwips)};
}

QPoint TwipsToSave(const ScreenPlace& placed, QPoint pixels)
{
    return pixels == placed.pixels ? placed.twips : QPoint(PixelsToTwips(pixels.x()), PixelsToTwips(pixels.y()));
}

}  // namespace sorenta
