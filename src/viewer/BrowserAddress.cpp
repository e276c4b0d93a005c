#include "viewer/BrowserAddress.h"

#include <QFileInfo>

namespace sorenta {

QUrl BrowserAddress(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1Char('/'))) {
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
    const QString scheme = address.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return true;
    // A folder's listing is the browser's own page, drawn by its own script.
    return address.isLocalFile() && QFileInfo(address.toLocalFile()).isDir();
}

}  // namespace sorenta
