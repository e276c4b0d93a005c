#pragma once

#include <QString>
#include <QUrl>

namespace sorenta {

// The address the browser loads for a text the window hands it: a file-system path (a stored page's
// path may end in "#L" and an anchor number, which becomes the fragment), or an address as typed.
QUrl BrowserAddress(const QString& text);

// Page scripts run only for web addresses (and the browser's own listing of a folder); stored pages
// and other local files are shown without them.
bool ScriptsAllowedFor(const QUrl& address);

}  // namespace sorenta
