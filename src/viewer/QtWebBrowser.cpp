#include "viewer/QtWebBrowser.h"

#include "qtkit/Twips.h"
#include "viewer/BrowserAddress.h"
#include "viewer/BrowserMenuCaptions.h"
#include "viewer/ChannelRowScript.h"
#include "model/ListingStore.h"
#include "viewer/OnAirScript.h"
#include "viewer/DownloadSaver.h"
#include "viewer/ProgrammeSpotScript.h"
#include "viewer/ViewerPage.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace sorenta {

namespace {

// A page of our own with the text, one paragraph a line; a data address, so it needs nothing local.
QUrl NoticePage(const QString& text)
{
    QString html = QStringLiteral("<!DOCTYPE html><html lang=\"ja\"><head><meta charset=\"utf-8\">"
                                  "<title>ページがありません</title><style>"
                                  "body{font-family:sans-serif;margin:32px;color:#222;background:#fff}"
                                  "p{font-size:16px;line-height:1.7;margin:0 0 8px}"
                                  "</style></head><body>");
    for (const QString& line : text.split(QLatin1Char('\n')))
        html += QStringLiteral("<p>") + line.toHtmlEscaped() + QStringLiteral("</p>");
    html += QStringLiteral("</body></html>");
    return QUrl(QStringLiteral("data:text/html;charset=utf-8;base64,") + QString::fromLatin1(html.toUtf8().toBase64()));
}

// A text for a script's string in single quotes.
QString InSingleQuotes(QString text)
{
    return text.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
}

bool IsMissingFile(const QUrl& address)
{
    return address.isLocalFile() && !QFileInfo::exists(address.toLocalFile());
}

}  // namespace

QtWebBrowser::QtWebBrowser(QtWebBrowserSetup setup, QWidget* parent) : QWebEngineView(parent), setup_(std::move(setup))
{
    // A profile of its own (kept in memory, as the default one): what it downloads is this view's.
    // It lasts as long as the program, as Chromium may still be busy with it after the view has gone.
    auto* profile = new QWebEngineProfile(qApp);
    auto* page = new ViewerPage(
        profile, setup_.programFolder,
        [this](const QUrl& shown, const QUrl& target) {
            const QString root = setup_.listingsRoot ? setup_.listingsRoot() : QString();
            return SiteAddressOfStoreLink(StandsFor(shown), target, setup_.programFolder, root);
        },
        [this](const QUrl& address) {
            Load(address);
            if (pageMoved_)
                pageMoved_();
        },
        this, this);
    page_ = page;
    setPage(page);
    UseJapaneseMenuCaptions(*page);
    page->scripts().insert(ChannelRowScript());
    auto* saver = new DownloadSaver(
        page, setup_.downloadFolder ? setup_.downloadFolder : [] { return QString(); },
        [page](const QUrl& address) { return page->TakeDownloadPermit(address); }, setup_.downloadLimits, this);
    connect(saver, &DownloadSaver::finished, this, &QtWebBrowser::userNotice);
    // A blank page at once makes the view create its drawing surface before the window is first
    // shown; one created later makes the window re-create itself above its own message boxes.
    page_->ExpectOwnNavigation();
    setUrl(QUrl(QStringLiteral("about:blank")));
    // The view reports the requested address once it has taken it up, or once a load begun after the
    // request has ended (a redirect ends elsewhere); a late report of the page before does not count.
    connect(this, &QWebEngineView::urlChanged, this, [this](const QUrl& shown) {
        // Nothing asked for: the page moved by itself.
        if (requested_.isEmpty() && pageMoved_ && shown.isValid() && shown.toString() != QLatin1String("about:blank"))
            pageMoved_();
        if (shown == requested_)
            requested_.clear();
        // A step to another fragment of the page shown loads nothing and ends here.
        if (!QWebEngineView::page()->isLoading()) {
            ScrollToAnchor();
            RunPendingFind();
        }
    });
    // A load that ends without a page of its own (a download) leaves the view where it was.
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus && info.url() == requested_)
            requested_.clear();
    });
    connect(this, &QWebEngineView::loadStarted, this, [this] { loadStartedSinceRequest_ = !requested_.isEmpty(); });
    connect(this, &QWebEngineView::loadFinished, this, [this](bool ok) {
        if (loadStartedSinceRequest_)
            requested_.clear();
        loadStartedSinceRequest_ = false;
        if (ok) {
            ScrollToAnchor();
            RunPendingFind();
            ApplyOnAir();
        }
    });
}

QtWebBrowser::~QtWebBrowser()
{
    // The page goes before the view.
    delete page_;
    page_ = nullptr;
}

void QtWebBrowser::Load(const QUrl& address)
{
    // A local file that is not there: Chromium's error page needs scripts, which local files lack.
    if (IsMissingFile(address)) {
        ShowNoticeFor(address, QStringLiteral("次のファイルはありません。\n") + address.toLocalFile());
        return;
    }
    page()->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, ScriptsAllowedFor(address));
    Expect(address);
    anchor_ = address.fragment();
    page_->ExpectOwnNavigation();
    load(address);
}

void QtWebBrowser::ShowNotice(const QString& address, const QString& text) { ShowNoticeFor(BrowserAddress(address), text); }

void QtWebBrowser::ShowNoticeFor(const QUrl& address, const QString& text)
{
    const QUrl notice = NoticePage(text);
    notices_.insert(notice, address);
    page()->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    Expect(notice);
    anchor_.clear();
    page_->ExpectOwnNavigation();
    load(notice);
}

QUrl QtWebBrowser::StandsFor(const QUrl& shown) const { return notices_.value(shown, shown); }

void QtWebBrowser::Expect(const QUrl& address)
{
    requested_ = address;
    loadStartedSinceRequest_ = false;
}

void QtWebBrowser::ScrollToAnchor()
{
    // The browser scrolls to the fragment itself, except when the address is the one it showed
    // before (a stored page that was missing then): that load counts as a reload and keeps the top.
    // A fragment that names nothing (no row for that hour) shows the top of the page. An anchor in
    // a table row brings the whole row into view: the hour's cell centres its anchor in the row.
    // Our own script, in a world of its own, so it runs while the page's scripts are off.
    if (anchor_.isEmpty() || url().fragment() != anchor_)
        return;
    const QString name = anchor_;
    anchor_.clear();
    const QString quoted = InSingleQuotes(name);
    page()->runJavaScript(QStringLiteral("(function(){var e=document.getElementsByName('%1')[0]||document.getElementById('%1');"
                                         "if(e)(e.closest('tr')||e).scrollIntoView();else window.scrollTo(0,0);})()")
                              .arg(quoted),
                          QWebEngineScript::ApplicationWorld);
}

void QtWebBrowser::FindText(const HitMark& mark, const QRect& keepClear, std::function<void(const QRect&)> marked)
{
    findMark_ = mark;
    findKeepClear_ = keepClear;
    findMarked_ = std::move(marked);
    findPending_ = true;
    if (!page()->isLoading() && requested_.isEmpty())
        RunPendingFind();
}

void QtWebBrowser::RunPendingFind()
{
    if (!findPending_)
        return;
    findPending_ = false;
    // The page's pixels are the view's over its zoom.
    const qreal zoom = zoomFactor() > 0 ? zoomFactor() : 1.0;
    QRect clear;
    if (!findKeepClear_.isEmpty()) {
        const QRect local(mapFromGlobal(findKeepClear_.topLeft()), findKeepClear_.size());
        clear = QRect(qRound(local.x() / zoom), qRound(local.y() / zoom), qRound(local.width() / zoom),
                      qRound(local.height() / zoom));
    }
    page()->runJavaScript(SearchHitScript(findMark_, clear), QWebEngineScript::ApplicationWorld,
                          [this, zoom, marked = findMarked_](const QVariant& result) {
                              const QVariantList box = result.toList();
                              QRect onScreen;
                              if (box.size() == 4)
                                  onScreen = QRect(mapToGlobal(QPoint(qRound(box[0].toDouble() * zoom), qRound(box[1].toDouble() * zoom))),
                                                   QSize(qRound(box[2].toDouble() * zoom), qRound(box[3].toDouble() * zoom)));
                              if (marked)
                                  marked(onScreen);
                          });
}

void QtWebBrowser::MarkOnAir(const Date& broadcastDay, int minuteOfDay)
{
    onAirDay_ = broadcastDay;
    onAirMinute_ = minuteOfDay;
    if (!page()->isLoading())
        ApplyOnAir();
}

void QtWebBrowser::ApplyOnAir()
{
    const QUrl shown = url();
    if (!shown.isLocalFile() || setup_.programFolder.isEmpty())
        return;
    // A stored page: a file of the html folder whose name gives its broadcast day.
    const QFileInfo file(shown.toLocalFile());
    const bool stored = QDir::cleanPath(file.absolutePath()) == QDir::cleanPath(setup_.programFolder + QStringLiteral("/html"));
    std::optional<int> minute;
    if (stored && onAirDay_ && PageDate(file.fileName().toStdString()) == onAirDay_)
        minute = onAirMinute_;
    page()->runJavaScript(OnAirScript(minute), QWebEngineScript::ApplicationWorld);
}

void QtWebBrowser::Navigate(const QString& address) { Load(BrowserAddress(address)); }

void QtWebBrowser::Navigate2(const QString& address) { Load(BrowserAddress(address)); }

bool QtWebBrowser::GoBack()
{
    if (!history()->canGoBack())
        return false;
    // Reported at once, as for an address asked for, not only once the view has moved there.
    Expect(history()->backItem().url());
    page_->ExpectOwnNavigation();
    back();
    return true;
}

bool QtWebBrowser::GoForward()
{
    if (!history()->canGoForward())
        return false;
    Expect(history()->forwardItem().url());
    page_->ExpectOwnNavigation();
    forward();
    return true;
}

void QtWebBrowser::GoHome() { Load(BrowserAddress(setup_.homeAddress ? setup_.homeAddress() : QString())); }

void QtWebBrowser::Refresh2()
{
    // A notice stands for a page that was missing: it is asked for again, in case it is there now.
    const auto notice = notices_.constFind(url());
    if (notice != notices_.cend() && !IsMissingFile(*notice)) {
        Load(*notice);
        return;
    }
    page_->ExpectOwnNavigation();
    reload();
}

QString QtWebBrowser::LocationURL() const
{
    QUrl shown = StandsFor(requested_.isEmpty() ? url() : requested_);
    if (setup_.addressAsKnown)
        shown = setup_.addressAsKnown(shown);
    // No page shown yet.
    if (shown.toString() == QLatin1String("about:blank"))
        return QString();
    return shown.toString();
}

QString QtWebBrowser::LocationName() const { return title(); }

QString QtWebBrowser::DownloadFolder() const { return setup_.downloadFolder ? setup_.downloadFolder() : QString(); }

void QtWebBrowser::contextMenuEvent(QContextMenuEvent* event)
{
    // A stored page of the html folder: the viewer's script tells where the click fell, and the menu
    // shows with the entries of the programme there, once the script has answered.
    const QUrl shown = url();
    const QFileInfo file(shown.isLocalFile() ? shown.toLocalFile() : QString());
    const bool stored = storedPageMenu_ && shown.isLocalFile() && !page()->isLoading()
        && QDir::cleanPath(file.absolutePath()) == QDir::cleanPath(QDir(setup_.programFolder).filePath(QStringLiteral("html")));
    QMenu* menu = lastContextMenuRequest() != nullptr ? createStandardContextMenu() : nullptr;
    if (menu == nullptr) {
        QWebEngineView::contextMenuEvent(event);
        return;
    }
    menu->setAttribute(Qt::WA_DeleteOnClose, true);
    const QPoint global = event->globalPos();
    if (!stored) {
        menu->popup(global);
        emit contextMenuShown(menu);
        return;
    }
    const qreal zoom = zoomFactor() > 0 ? zoomFactor() : 1.0;
    const QPointF point(event->pos().x() / zoom, event->pos().y() / zoom);
    const std::string pageName = file.fileName().toStdString();
    QPointer<QMenu> guard(menu);
    page()->runJavaScript(ProgrammeSpotScript(point), QWebEngineScript::ApplicationWorld,
                          [this, guard, global, pageName, shown](const QVariant& value) {
                              if (!guard)
                                  return;
                              if (url() == shown)
                                  if (const std::optional<PageSpot> spot = SpotOfScriptValue(value))
                                      storedPageMenu_(pageName, *spot, *guard);
                              guard->popup(global);
                              emit contextMenuShown(guard);
                          });
}

void QtWebBrowser::SetFocus() { setFocus(Qt::OtherFocusReason); }

void QtWebBrowser::SetSize(int widthTwips, int heightTwips)
{
    resize(TwipsToPixels(widthTwips), TwipsToPixels(heightTwips));
}

}  // namespace sorenta
