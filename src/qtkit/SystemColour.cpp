#include "qtkit/SystemColour.h"

#include <QApplication>
#include <QPalette>

namespace sorenta {

QColor SystemColour9()
{
    // Colour 9 is the text of an active title bar; the palette's nearest is the highlighted text.
    return QApplication::palette().color(QPalette::Active, QPalette::HighlightedText);
}

}  // namespace sorenta
