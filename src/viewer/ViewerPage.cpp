#include "viewer/ViewerPage.h"

#include "viewer/BrowserAddress.h"

#include <QTimer>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineSettings>

namespace sorenta {

ViewerPage::ViewerPage(std::function<QUrl(const QUrl&, const QUrl&)> siteAddressOf, std::function<void(const QUrl&)> open,
                       QObject* parent)
    : QWebEnginePage(parent), siteAddressOf_(std::move(siteAddressOf)), open_(std::move(open))
{
    // Stored pages show their pictures from ../image/, which needs local files to read local files.
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    // No second window: what a link would open there, the view shows. Without openIn the new
    // window is dropped.
    connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
        if (!request.isUserInitiated())
            return;
        const QUrl site = siteAddressOf_(url(), request.requestedUrl());
        const QUrl target = site.isEmpty() ? request.requestedUrl() : site;
        QTimer::singleShot(0, this, [this, target] { open_(target); });
    });
}

bool ViewerPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (isMainFrame) {
        const QUrl site = siteAddressOf_(this->url(), url);
        if (!site.isEmpty()) {
            // Opened once this request has been refused.
            QTimer::singleShot(0, this, [this, site] { open_(site); });
            return false;
        }
        settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, ScriptsAllowedFor(url));
    }
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

}  // namespace sorenta
