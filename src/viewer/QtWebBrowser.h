#pragma once

#include "viewer/DownloadSaver.h"
#include "viewer/WebBrowser.h"

#include <QHash>
#include <QWebEngineView>
#include <functional>
#include <optional>

namespace sorenta {

// What the browser needs to know of the program around it.
struct QtWebBrowserSetup {
    // The home page, read each time it is asked for.
    std::function<QString()> homeAddress{};
    // The folder of the stored pages and images; file addresses outside it that a stored page
    // navigates to are the listings site's paths, and no page loads a local file outside it.
    QString programFolder{};
    // The listings site's root, read at the moment of the click.
    std::function<QString()> listingsRoot{};
    // Where downloads are saved, read at each download.
    std::function<QString()> downloadFolder{};
    DownloadLimits downloadLimits{};
    // The address a page shown is known by (the bundled site's own address for its private port).
    std::function<QUrl(const QUrl&)> addressAsKnown{};
};

// The browser of the program: a Chromium view. Local files are shown with scripts off, web pages
// with scripts on; the setting is switched for every main-frame navigation. Stored pages move and
// download only on the user's act (see ViewerPage).
class ViewerPage;

class QtWebBrowser final : public QWebEngineView, public WebBrowser {
    Q_OBJECT

public:
    explicit QtWebBrowser(QtWebBrowserSetup setup, QWidget* parent = nullptr);
    ~QtWebBrowser() override;

    void Navigate(const QString& address) override;
    void Navigate2(const QString& address) override;
    void ShowNotice(const QString& address, const QString& text) override;
    bool GoBack() override;
    bool GoForward() override;
    void GoHome() override;
    void Refresh2() override;
    QString LocationURL() const override;
    QString LocationName() const override;
    void FindText(const HitMark& mark, const QRect& keepClear, std::function<void(const QRect&)> marked) override;
    void SetFocus() override;
    void MarkOnAir(const Date& broadcastDay, int minuteOfDay) override;
    void OnPageMoved(std::function<void()> handler) override { pageMoved_ = std::move(handler); }
    void OnStoredPageMenu(StoredPageMenu handler) override { storedPageMenu_ = std::move(handler); }
    QString DownloadFolder() const override;
    void SetSize(int widthTwips, int heightTwips) override;
    QWidget* Widget() override { return this; }

signals:
    // A message for the user (a download saved, or one that failed).
    void userNotice(const QString& text);
    // The menu of a right click is shown (for tests).
    void contextMenuShown(QMenu* menu);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void Load(const QUrl& address);
    void ShowNoticeFor(const QUrl& address, const QString& text);
    // The address the view is about to show, reported by LocationURL from now on.
    void Expect(const QUrl& address);
    void ScrollToAnchor();
    // The find asked for while a page loads, run once it has loaded.
    void RunPendingFind();
    // The marks of what is on air, on the stored page shown when it is of the day on air.
    void ApplyOnAir();
    // The address a page of the view stands for: a notice's is the stored page it replaces.
    QUrl StandsFor(const QUrl& shown) const;

    QtWebBrowserSetup setup_;
    ViewerPage* page_ = nullptr;
    // The address asked for, reported until the view reports its own.
    QUrl requested_;
    bool loadStartedSinceRequest_ = false;
    // The fragment of the last address asked for, until its page has loaded.
    QString anchor_;
    HitMark findMark_;
    QRect findKeepClear_;
    std::function<void(const QRect&)> findMarked_;
    bool findPending_ = false;
    // The notices shown, by their own address, with the address of the page each replaces.
    QHash<QUrl, QUrl> notices_;
    std::function<void()> pageMoved_;
    StoredPageMenu storedPageMenu_;
    std::optional<Date> onAirDay_;
    int onAirMinute_ = 0;
};

}  // namespace sorenta
