/*
 * Tries the four places beside the hit and gives the nearest that lies within the screen and clear
 * of the hit.
 */
#include "viewer/SearchWindowPlacement.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace sorenta {

std::optional<QPoint> PlaceClearOf(const QRect& window, const QRect& hit, const QRect& screen)
{
    if (!window.intersects(hit))
        return std::nullopt;
    constexpr int kGap = 8;
    const int x = window.x();
    const int y = window.y();
    // QRect's bottom() and right() are the last pixel inside, hence the + 1: a hit with top 100
    // and height 20 has bottom 119, so the window below it starts at 128.
    const std::vector<QPoint> places = {
        {x, hit.bottom() + 1 + kGap},
        {x, hit.top() - kGap - window.height()},
        {hit.right() + 1 + kGap, y},
        {hit.left() - kGap - window.width(), y},
    };
    std::optional<QPoint> best;
    // The window meets the hit, so the places at its sides never keep x, and x alone tells which
    // axis may slide.
    for (QPoint place : places) {
        // Slid along the other axis to lie within the screen, if it must.
        if (place.x() == x)
            place.setX(std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - window.width())));
        else
            place.setY(std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - window.height())));
        const QRect moved(place, window.size());
        if (!screen.contains(moved) || moved.intersects(hit))
            continue;
        const auto distance = [&](const QPoint& p) { return std::abs(p.x() - x) + std::abs(p.y() - y); };
        // On a tie the earlier place in the list stays.
        if (!best || distance(place) < distance(*best))
            best = place;
    }
    return best;
}

}  // namespace sorenta
