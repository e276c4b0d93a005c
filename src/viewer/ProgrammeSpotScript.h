#pragma once

#include "programmes/ProgrammeSpot.h"

#include <QPointF>
#include <QString>
#include <QVariant>

namespace sorenta {

// The script, run in the viewer's own world of a shown stored page, that reads where a point (in the
// view's CSS pixels) falls: the table cell under it as its number among the page's own td and th cells
// (not the copies of the channel row the view puts over later tables), the cell's text and its text up
// to the point, blanks as one space. Its value is {cell, cellText, textBefore}, or null off any cell.
QString ProgrammeSpotScript(const QPointF& point);

// The script's value as a spot; nothing for null or anything unexpected.
std::optional<PageSpot> SpotOfScriptValue(const QVariant& value);

}  // namespace sorenta
