#pragma once

#include "viewer/WebBrowser.h"

#include <QWebEngineView>
#include <functional>

namespace sorenta {

// The browser of the program: a Chromium view. Local files are shown with scripts off, web pages
// with scripts on; the setting is switched for every main-frame navigation.
class QtWebBrowser final : public QWebEngineView, public WebBrowser {
    Q_OBJECT

public:
    // homeAddress gives the home page each time it is asked for.
    explicit QtWebBrowser(std::function<QString()> homeAddress, QWidget* parent = nullptr);

    void Navigate(const QString& address) override;
    void Navigate2(const QString& address) override;
    bool GoBack() override;
    bool GoForward() override;
    void GoHome() override;
    void Refresh2() override;
    QString LocationURL() const override;
    QString LocationName() const override;
    void SetFocus() override;
    void SetSize(int widthTwips, int heightTwips) override;
    QWidget* Widget() override { return this; }

private:
    void Load(const QUrl& address);
    // The address the view is about to show, reported by LocationURL from now on.
    void Expect(const QUrl& address);
    void ScrollToAnchor();

    std::function<QString()> homeAddress_;
    // The address asked for, reported until the view reports its own.
    QUrl requested_;
    bool loadStartedSinceRequest_ = false;
    // The fragment of the last address asked for, until its page has loaded.
    QString anchor_;
};

}  // namespace sorenta
