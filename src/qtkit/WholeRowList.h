#pragma once

class QListWidget;

namespace sorenta {

// Fits a small list box's font and row height to its fixed size, so that every entry shows whole:
// the largest font up to the list's own in which the widest entry fits beside the scroll bar, and
// rows that divide the height exactly (scrolling moves by whole rows). For lists laid out for a font
// narrower than the one at hand. Call after the entries are in.
void FitListToWholeRows(QListWidget* list);

}  // namespace sorenta
