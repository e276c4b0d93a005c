/*
 * Shrinks the list's font a pixel at a time until the widest entry fits, then shares the inner
 * height out over whole rows.
 */
#include "qtkit/WholeRowList.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

namespace sorenta {

namespace {

// Room the view leaves around an entry's text.
constexpr int kTextMargin = 3;
// Ideographs fill their em box; a row one pixel taller on each side shows them whole.
constexpr int kRowLeading = 2;
constexpr int kSmallestPixels = 8;

}  // namespace

void FitListToWholeRows(QListWidget* list)
{
    const int frame = 2 * list->frameWidth();
    const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list->verticalScrollBar());
    // The scroll bar's width is taken off whether or not one is showing, so its appearance cannot
    // cover an entry's end.
    const int innerWidth = list->width() - frame - scrollBar;
    const int innerHeight = list->height() - frame;
    QFont font = list->font();
    const int designPixels = QFontMetrics(font).height();
    int pixels = std::max(kSmallestPixels, std::min(designPixels, innerHeight - kRowLeading));
    // The loop stops at the smallest size without measuring it, so that size is used even if an
    // entry is wider.
    for (; pixels > kSmallestPixels; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        int widest = 0;
        for (int i = 0; i < list->count(); ++i)
            widest = std::max(widest, metrics.horizontalAdvance(list->item(i)->text()));
        if (widest + 2 * kTextMargin <= innerWidth)
            break;
    }
    font.setPixelSize(pixels);
    list->setFont(font);
    // Spare pixels go to the rows: an inner height of 90 with a 12 pixel font gives 90 / 14 = 6
    // rows, each 15 high.
    const int rows = std::max(1, innerHeight / (pixels + kRowLeading));
    const int rowHeight = innerHeight / rows;
    list->setUniformItemSizes(true);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSizeHint(QSize(innerWidth, rowHeight));
}

}  // namespace sorenta
