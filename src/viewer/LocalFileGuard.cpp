/*
 * Blocks a page's requests for local files outside one folder; other requests, and the main page
 * itself, pass.
 */
#include "viewer/LocalFileGuard.h"

#include "viewer/BrowserAddress.h"

#include <QUrl>

namespace sorenta {

LocalFileGuard::LocalFileGuard(QString programFolder, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent), programFolder_(std::move(programFolder))
{
}

void LocalFileGuard::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    const QUrl address = info.requestUrl();
    if (!address.isLocalFile() || info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
        return;
    // The empty folder is tested first, so IsInsideFolder is not asked about it.
    if (programFolder_.isEmpty() || !IsInsideFolder(address.toLocalFile(), programFolder_))
        info.block(true);
}

}  // namespace sorenta
