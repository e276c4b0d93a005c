#pragma once

#include <QWebEnginePage>
#include <functional>

namespace sorenta {

// The page of the program's browser. Page scripts run only for web pages; a navigation that the
// page would take into the listings site's own paths from a stored page (a root-relative link seen
// as a file address) goes to the site instead, and so does a link that asks for a new window: the
// one view shows it.
class ViewerPage final : public QWebEnginePage {
public:
    // siteAddressOf gives, for the page shown and a target, the address to open instead (empty: none);
    // open shows an address in the view.
    ViewerPage(std::function<QUrl(const QUrl& shown, const QUrl& target)> siteAddressOf,
               std::function<void(const QUrl&)> open, QObject* parent);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    std::function<QUrl(const QUrl&, const QUrl&)> siteAddressOf_;
    std::function<void(const QUrl&)> open_;
};

}  // namespace sorenta
