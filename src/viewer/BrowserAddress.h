#pragma once

#include <QString>
#include <QUrl>

namespace sorenta {

// The address the browser loads for a text the window hands it: a file-system path (a stored page's
// path may end in "#L" and an anchor number, which becomes the fragment), or an address as typed.
QUrl BrowserAddress(const QString& text);

// True when the path is the folder or lies inside it (by the paths' text, after "." and ".." are
// resolved).
bool IsInsideFolder(const QString& path, const QString& folder);

// An http or https address: a page of a site, which moves and loads as the site likes.
bool IsWebAddress(const QUrl& address);

// Page scripts run only for web addresses (and the browser's own listing of a folder); stored pages
// and other local files are shown without them.
bool ScriptsAllowedFor(const QUrl& address);

// Stored pages keep the listings site's root-relative links (/prog/..., /iepg/...), which the browser
// resolves to file addresses. When the page shown lies in the program folder and the target is a
// file address outside it, the target is the site's: the same path, query and fragment under the
// site's root. An empty address otherwise (the navigation goes ahead as asked).
QUrl SiteAddressOfStoreLink(const QUrl& shown, const QUrl& target, const QString& programFolder,
                            const QString& listingsRoot);

}  // namespace sorenta
