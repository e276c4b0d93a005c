#include "viewer/BrowserAddress.h"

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
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

}  // namespace sorenta
