#pragma once

#include <QPoint>
#include <QRect>

#include <optional>

namespace sorenta {

// Where a window that covers a marked search hit goes so that the hit shows: the window keeps its size
// and moves as little as it can to beside the hit (below, above, right or left of it) within the
// screen's free area. Nothing when it covers nothing, or when no such place fits.
std::optional<QPoint> PlaceClearOf(const QRect& window, const QRect& hit, const QRect& screen);

}  // namespace sorenta
