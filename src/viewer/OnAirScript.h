#pragma once

#include <QString>
#include <optional>

namespace sorenta {

// The script, run in the viewer's own world of a shown stored page, that marks what is on air at a
// minute of the page's broadcast day (minutes after 0:00 of its date, 300..1739; hours 24..28 count
// on). It finds the programmes from the listing's structure, as the programme reader does: the hour
// anchors name the hour rows, a clock time at the start of a line in a cell starts a programme, the
// next start in the same column ends it (the last one ends at 29:00). The part of a cell that holds
// a programme on air gets the class "getsorenta-onair", one that is over "getsorenta-over" (cells
// that only carry a programme on from an earlier hour too); a thin line (id "getsorenta-now-line",
// its hour in data-hour) crosses the current hour's row at the minute. The stored bytes stay as they
// are and the page's own scripts stay off. Without a minute every mark goes.
QString OnAirScript(std::optional<int> minuteOfBroadcastDay);

}  // namespace sorenta
