#include "viewer/ViewerPage.h"

#include "viewer/BrowserAddress.h"
#include "viewer/LocalFileGuard.h"
#include "viewer/UserActivation.h"

#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineSettings>

namespace sorenta {

namespace {

bool SameDocumentAddress(const QUrl& a, const QUrl& b) { return a.adjusted(QUrl::RemoveFragment) == b.adjusted(QUrl::RemoveFragment); }

}  // namespace

ViewerPage::ViewerPage(QWebEngineProfile* profile, QString programFolder, std::function<QUrl(const QUrl&, const QUrl&)> siteAddressOf,
                       std::function<void(const QUrl&)> open, QWidget* view, QObject* parent)
    : QWebEnginePage(profile, parent), programFolder_(std::move(programFolder)), siteAddressOf_(std::move(siteAddressOf)),
      open_(std::move(open)), activation_(new UserActivation(view))
{
    // Stored pages show their pictures from ../image/, which needs local files to read local files.
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    setUrlRequestInterceptor(new LocalFileGuard(programFolder_, this));
    // No second window: what a link would open there, the view shows. Without openIn the new
    // window is dropped.
    connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
        if (!request.isUserInitiated())
            return;
        activation_->Take();
        const QUrl site = siteAddressOf_(url(), request.requestedUrl());
        const QUrl target = site.isEmpty() ? request.requestedUrl() : site;
        QTimer::singleShot(0, this, [this, target] { open_(target); });
    });
    // A page shown (or an error page) ends the navigation: what its page does next is its own.
    connect(this, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus || info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
            permit_.active = false;
    });
}

ViewerPage::HistoryMark ViewerPage::Mark() const { return {history()->count(), history()->currentItem().url()}; }

bool ViewerPage::MayFrame(const QUrl& url) const
{
    if (url.scheme() == QLatin1String("about"))
        return true;
    return url.isLocalFile() && !programFolder_.isEmpty() && IsInsideFolder(url.toLocalFile(), programFolder_);
}

bool ViewerPage::TakeDownloadPermit(const QUrl& address)
{
    const bool permitted = permit_.active && permit_.mark == Mark() && SameDocumentAddress(permit_.address, address);
    permit_.active = false;
    // A download that needs no navigation (a link with a download attribute) comes on the click itself.
    return permitted || activation_->Take();
}

bool ViewerPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    const bool webPage = IsWebAddress(this->url());
    if (!isMainFrame) {
        if (webPage || MayFrame(url))
            return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
        emit refused(url);
        return false;
    }

    const bool own = ownNavigationExpected_
        && (type == NavigationTypeTyped || type == NavigationTypeBackForward || type == NavigationTypeReload);
    if (own)
        ownNavigationExpected_ = false;
    const bool user = !own && (type == NavigationTypeLinkClicked || type == NavigationTypeFormSubmitted) && activation_->Take();
    // A server's redirect of a navigation that has shown no page yet continues it; a refresh or a
    // script's move comes from a page that has been shown.
    const bool continued = type == NavigationTypeRedirect && permit_.active && permit_.mark == Mark();
    if (!webPage && !own && !user && !continued) {
        emit refused(url);
        return false;
    }
    if (user) {
        const QUrl site = siteAddressOf_(this->url(), url);
        if (!site.isEmpty()) {
            // Opened once this request has been refused, as the program's own navigation.
            QTimer::singleShot(0, this, [this, site] { open_(site); });
            permit_.active = false;
            return false;
        }
    }
    if (own || user || continued)
        permit_ = {true, url, Mark()};
    else
        permit_.active = false;
    settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, ScriptsAllowedFor(url));
    return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

}  // namespace sorenta
