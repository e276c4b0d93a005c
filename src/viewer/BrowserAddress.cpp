/*
 * Turns what the window hands the browser into a URL and answers questions about URLs: whether
 * scripts run there, and whether a stored page's link belongs to the listings site. The functions
 * keep no state. SiteAddressOfStoreLink builds on the two tests before it and returns an empty URL
 * whenever a condition fails.
 */
#include "viewer/BrowserAddress.h"

#include <QDir>
#include <QFileInfo>

namespace sorenta {

bool IsInsideFolder(const QString& path, const QString& folder)
{
    const QString cleanFolder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString cleanPath = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The added slash keeps a sibling out: for the folder /data/prog, /data/prog/a.html is inside
    // and /data/prog2/a.html is not.
    return cleanPath == cleanFolder || cleanPath.startsWith(cleanFolder + QLatin1Char('/'));
}

bool IsWebAddress(const QUrl& address)
{
    const QString scheme = address.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QUrl BrowserAddress(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1Char('/'))) {
        // fromLocalFile would take a # as part of the file name, so /d/a.html#L19 is split into
        // the file /d/a.html and the fragment L19.
        const qsizetype hash = trimmed.indexOf(QLatin1Char('#'));
        QUrl url = QUrl::fromLocalFile(hash < 0 ? trimmed : trimmed.left(hash));
        if (hash >= 0)
            url.setFragment(trimmed.mid(hash + 1));
        return url;
    }
    return QUrl::fromUserInput(trimmed);
}

bool ScriptsAllowedFor(const QUrl& address)
{
    if (IsWebAddress(address))
        return true;
    // A folder's listing is the browser's own page, drawn by its own script.
    return address.isLocalFile() && QFileInfo(address.toLocalFile()).isDir();
}

QUrl SiteAddressOfStoreLink(const QUrl& shown, const QUrl& target, const QString& programFolder,
                            const QString& listingsRoot)
{
    if (!shown.isLocalFile() || !target.isLocalFile() || programFolder.isEmpty())
        return {};
    if (!IsInsideFolder(shown.toLocalFile(), programFolder) || IsInsideFolder(target.toLocalFile(), programFolder))
        return {};
    QString root = listingsRoot.trimmed();
    // The target's path brings its own leading slash; a root ending in one would give a double
    // slash at the joint.
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    // The parts are joined in encoded form, so a %23 in the path is not read as the start of a
    // fragment.
    QString address = root + target.path(QUrl::FullyEncoded);
    if (target.hasQuery())
        address += QLatin1Char('?') + target.query(QUrl::FullyEncoded);
    if (target.hasFragment())
        address += QLatin1Char('#') + target.fragment(QUrl::FullyEncoded);
    const QUrl site(address, QUrl::StrictMode);
    // A root that is no web address leaves the link where it pointed.
    if (!site.isValid() || !IsWebAddress(site))
        return {};
    return site;
}

}  // namespace sorenta
