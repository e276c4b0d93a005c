#pragma once

#include <QRect>
#include <QString>

namespace sorenta {

// A search hit to mark on a stored page: the text that matched as the page writes it (blanks as one
// space), the table cell that holds it (its number among the page's td and th cells, from 0; -1 for
// none) and the name of the hour anchor before it.
struct HitMark {
    QString text;
    int cell = -1;
    QString anchor;
};

// The script, run in the viewer's own world of a shown page, that marks a hit: it clears the last mark,
// finds the text in the cell (else its first place after the anchor, else in the page), selects and
// highlights it, outlines its cell and scrolls the cell (its text, when the cell is taller) into the
// part of the view that the channel row on top and `keepClear` (in the view's CSS pixels; empty for
// none) leave free. The script's value is the rectangle scrolled to in the view's CSS pixels,
// [left, top, width, height], or null when nothing was found.
QString SearchHitScript(const HitMark& mark, const QRect& keepClear);

}  // namespace sorenta
