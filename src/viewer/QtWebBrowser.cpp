#include "viewer/QtWebBrowser.h"

#include "platform/gui/Twips.h"
#include "viewer/BrowserAddress.h"

#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>

namespace sorenta {

namespace {

class GuardedPage final : public QWebEnginePage {
public:
    explicit GuardedPage(QObject* parent) : QWebEnginePage(parent)
    {
        // Stored pages show their pictures from ../image/, which needs local files to read local files.
        settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
        settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (isMainFrame)
            settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, ScriptsAllowedFor(url));
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }
};

}  // namespace

QtWebBrowser::QtWebBrowser(std::function<QString()> homeAddress, QWidget* parent)
    : QWebEngineView(parent), homeAddress_(std::move(homeAddress))
{
    setPage(new GuardedPage(this));
    // A blank page at once makes the view create its drawing surface before the window is first
    // shown; one created later makes the window re-create itself above its own message boxes.
    setUrl(QUrl(QStringLiteral("about:blank")));
    // The view reports the requested address once it has taken it up, or once a load begun after the
    // request has ended (a redirect ends elsewhere); a late report of the page before does not count.
    connect(this, &QWebEngineView::urlChanged, this, [this](const QUrl& shown) {
        if (shown == requested_)
            requested_.clear();
    });
    connect(this, &QWebEngineView::loadStarted, this, [this] { loadStartedSinceRequest_ = !requested_.isEmpty(); });
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
        if (loadStartedSinceRequest_)
            requested_.clear();
        loadStartedSinceRequest_ = false;
        if (ok)
            ScrollToAnchor();
    });
}

void QtWebBrowser::Load(const QUrl& address)
{
    page()->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, ScriptsAllowedFor(address));
    Expect(address);
    anchor_ = address.fragment();
    load(address);
}

void QtWebBrowser::Expect(const QUrl& address)
{
    requested_ = address;
    loadStartedSinceRequest_ = false;
}

void QtWebBrowser::ScrollToAnchor()
{
    // The browser scrolls to the fragment itself, except when the address is the one it showed
    // before (a stored page that was missing then): that load counts as a reload and keeps the top.
    // Our own script, in a world of its own, so it runs while the page's scripts are off.
    if (anchor_.isEmpty() || url().fragment() != anchor_)
        return;
    const QString name = anchor_;
    anchor_.clear();
    QString quoted = name;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    page()->runJavaScript(QStringLiteral("(function(){var e=document.getElementsByName('%1')[0]||document.getElementById('%1');"
                                         "if(e)e.scrollIntoView();})()")
                              .arg(quoted),
                          QWebEngineScript::ApplicationWorld);
}

void QtWebBrowser::Navigate(const QString& address) { Load(BrowserAddress(address)); }

void QtWebBrowser::Navigate2(const QString& address) { Load(BrowserAddress(address)); }

bool QtWebBrowser::GoBack()
{
    if (!history()->canGoBack())
        return false;
    // Reported at once, as for an address asked for, not only once the view has moved there.
    Expect(history()->backItem().url());
    back();
    return true;
}

bool QtWebBrowser::GoForward()
{
    if (!history()->canGoForward())
        return false;
    Expect(history()->forwardItem().url());
    forward();
    return true;
}

void QtWebBrowser::GoHome() { Load(BrowserAddress(homeAddress_())); }

void QtWebBrowser::Refresh2() { reload(); }

QString QtWebBrowser::LocationURL() const
{
    const QUrl shown = requested_.isEmpty() ? url() : requested_;
    // No page shown yet.
    if (shown.toString() == QLatin1String("about:blank"))
        return QString();
    return shown.toString();
}

QString QtWebBrowser::LocationName() const { return title(); }

void QtWebBrowser::SetFocus() { setFocus(Qt::OtherFocusReason); }

void QtWebBrowser::SetSize(int widthTwips, int heightTwips)
{
    resize(TwipsToPixels(widthTwips), TwipsToPixels(heightTwips));
}

}  // namespace sorenta
