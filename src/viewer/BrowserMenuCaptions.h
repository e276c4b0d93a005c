#pragma once

class QWebEnginePage;

namespace sorenta {

// Japanese captions for the browser's own menu entries (back, copy, save page ...): Qt's catalogues
// carry no Japanese for the web engine, so its menu would read in English beside our entries.
void UseJapaneseMenuCaptions(QWebEnginePage& page);

}  // namespace sorenta
