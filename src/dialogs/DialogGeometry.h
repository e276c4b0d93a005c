#pragma once

#include <QSize>

class QWidget;

namespace sorenta {

// What the window system adds around a window's client area (title bar and borders): empty before
// the window is shown, and where the platform draws no frame (offscreen, a bare X server).
QSize FrameExtra(const QWidget* window);

// The client size that gives the window the outer size in twips, with the frame it has now.
QSize ClientSizeForOuterTwips(const QWidget* window, int outerWidthTwips, int outerHeightTwips);

// Widens (and heightens) a control placed in twips to what its caption needs in the font at hand,
// so a caption never shows cut off where the font is wider than the one the places were made for.
void FitCaption(QWidget* control);

// The client width at which a title bar of titleBarHeight shows a title titleWidth wide beside the
// window system's icon and buttons (an icon and three buttons, with the room between them, taken as
// six squares one title bar high), for a frame that adds frameWidth; 0 where there is no frame.
int ClientWidthForTitle(int titleWidth, int titleBarHeight, int frameWidth);
// The same for the window's own title, in a bold form of its font, with the frame it has now.
int ClientWidthForTitle(const QWidget* window);

// The smallest client size that shows every visible control with the margin (in twips) beyond it.
QSize ClientSizeAroundControls(const QWidget* window, int marginTwips);

}  // namespace sorenta
