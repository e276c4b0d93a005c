/*
 * Works out window and control sizes in pixels from sizes in twips, font metrics and the frame the
 * window system draws. FrameExtra is the base: the outer-size and title calculations subtract what
 * it reports, so their results can change once the window has its frame.
 */
#include "dialogs/DialogGeometry.h"

#include "qtkit/Twips.h"

#include <QFontMetrics>
#include <QWidget>
#include <algorithm>

namespace sorenta {

QSize FrameExtra(const QWidget* window)
{
    const QSize extra = window->frameGeometry().size() - window->geometry().size();
    return QSize(std::max(0, extra.width()), std::max(0, extra.height()));
}

QSize ClientSizeForOuterTwips(const QWidget* window, int outerWidthTwips, int outerHeightTwips)
{
    const QSize extra = FrameExtra(window);
    return QSize(std::max(0, TwipsToPixels(outerWidthTwips) - extra.width()),
                 std::max(0, TwipsToPixels(outerHeightTwips) - extra.height()));
}

void FitCaption(QWidget* control)
{
    // The height only needs the text's line; the style's padding may go.
    const int neededHeight = control->fontMetrics().height() + 1;
    control->resize(std::max(control->width(), control->sizeHint().width()), std::max(control->height(), neededHeight));
}

int ClientWidthForTitle(int titleWidth, int titleBarHeight, int frameWidth)
{
    if (titleBarHeight <= 0)
        return 0;
    // A title of 100 pixels with a bar of 20 and a frame of 2 gives 100 + 120 - 2 = 218.
    return std::max(0, titleWidth + 6 * titleBarHeight - frameWidth);
}

int ClientWidthForTitle(const QWidget* window)
{
    const QSize extra = FrameExtra(window);
    QFont bold = window->font();
    bold.setBold(true);
    // The frame's height is the title bar's and the borders'.
    return ClientWidthForTitle(QFontMetrics(bold).horizontalAdvance(window->windowTitle()), extra.height(), extra.width());
}

QSize ClientSizeAroundControls(const QWidget* window, int marginTwips)
{
    QRect around;
    // isHidden() and not isVisible(): the children of a window not yet shown are not visible, yet
    // they count here.
    for (const QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isHidden())
            around = around.united(child->geometry());
    const int margin = TwipsToPixels(marginTwips);
    // QRect::right() is x + width - 1, hence the + 1. With no control to count, the null
    // rectangle's -1 leaves just the margin.
    return QSize(around.right() + 1 + margin, around.bottom() + 1 + margin);
}

}  // namespace sorenta
