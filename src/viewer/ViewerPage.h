#pragma once

#include <QUrl>
#include <QWebEnginePage>
#include <functional>

class QWidget;

namespace sorenta {

class UserActivation;

// The page of the program's browser. Page scripts run only for web pages. A page that is no web
// page (a stored page, a notice, a local file) moves only when the program asks or on the user's
// own click or form submission, never by a refresh, a redirect or a frame of its own; its frames
// show only files of the program folder. A navigation that the page would take into the listings
// site's own paths from a stored page (a root-relative link seen as a file address) goes to the
// site instead, and so does a link that asks for a new window: the one view shows it. A download is
// allowed only as the end of a navigation that the program or the user started.
class ViewerPage final : public QWebEnginePage {
    Q_OBJECT

public:
    // siteAddressOf gives, for the page shown and a target, the address to open instead (empty: none);
    // open shows an address in the view as the program's own navigation; view takes the user's input.
    ViewerPage(QWebEngineProfile* profile, QString programFolder,
               std::function<QUrl(const QUrl& shown, const QUrl& target)> siteAddressOf, std::function<void(const QUrl&)> open,
               QWidget* view, QObject* parent);

    // Said by the browser right before it loads, steps or reloads at the program's or user's wish.
    void ExpectOwnNavigation() { ownNavigationExpected_ = true; }
    // Whether a download of the address may be saved; true once per navigation the program or the
    // user started, or once for a click of the user.
    bool TakeDownloadPermit(const QUrl& address);

signals:
    // A navigation that the page or one of its frames asked for on its own and did not get.
    void refused(const QUrl& address);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    // The shown page's state in the history, to tell whether a page has been shown since.
    struct HistoryMark {
        int count = 0;
        QUrl current;
        bool operator==(const HistoryMark&) const = default;
    };
    HistoryMark Mark() const;
    bool MayFrame(const QUrl& url) const;

    QString programFolder_;
    std::function<QUrl(const QUrl&, const QUrl&)> siteAddressOf_;
    std::function<void(const QUrl&)> open_;
    UserActivation* activation_;
    bool ownNavigationExpected_ = false;
    // The navigation that the program or the user started, until it shows a page or downloads.
    struct Permit {
        bool active = false;
        QUrl address;
        HistoryMark mark;
    } permit_;
};

}  // namespace sorenta
