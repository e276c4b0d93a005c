#pragma once

class QCoreApplication;

namespace sorenta {

// The program speaks Japanese whatever the locale of the session: Qt's own texts (the buttons of a
// message box, the folder chooser) from Qt's Japanese translations, and the browser's own pages
// from its Japanese language pack. Call before the first browser view is made; false when Qt's
// Japanese translations are not installed (Qt then draws its texts in English).
bool UseJapaneseForQt(QCoreApplication& application);

}  // namespace sorenta
