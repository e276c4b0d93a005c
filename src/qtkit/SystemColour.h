#pragma once

#include <QColor>

namespace sorenta {

// System colour 9 (the title-bar text colour) in the closest palette colour.
QColor SystemColour9();

}  // namespace sorenta
