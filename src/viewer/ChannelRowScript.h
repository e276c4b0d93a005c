#pragma once

#include <QWebEngineScript>

namespace sorenta {

// The viewer's own script for stored pages: the row that heads the listing (the channel logos of
// the first slot) stays at the top of the view however far the day is scrolled. Every slot of a
// stored page is a table of its own, so each table gets the row as its head and the heads stick in
// turn; jumps to an hour leave room for the row. It runs in the viewer's own script world, so the
// page's scripts stay off and the stored bytes stay as they are.
QWebEngineScript ChannelRowScript();

}  // namespace sorenta
