// The real browser view and the bundled sample site: its address in the settings is a name for the
// program's own site, which the view reaches on its private port while something else holds the
// address's own port; the address box still shows the bundled address.
#ifndef Q_MOC_RUN  // moc cannot read <chrono>
#include "support/WebEngineTestSupport.h"
#endif
#include "model/SettingsKeys.h"
#include "support/TempFolder.h"
#include "viewer/BundledSampleSite.h"
#include "viewer/QtWebBrowser.h"

#include <QSignalSpy>
#include <QWebEngineProfile>
#include <QtTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace sorenta;

namespace {

// An upper limit, not a delay: each wait ends as soon as its condition holds, and only a failing
// one takes the full minute.
constexpr int kGenerousMs = 60000;

// Something else listening on the port of the address that names the bundled site.
class ForeignListener {
public:
    ForeignListener()
    {
        // Non-blocking, so that Contacted returns at once when no connection is waiting.
        socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(socket_, 4) != 0
            || ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            qFatal("no listening socket");
        // bind was given port 0 and the system chose one; getsockname has put the chosen number
        // into the structure.
        port_ = ntohs(address.sin_port);
    }
    ~ForeignListener() { ::close(socket_); }
    std::string Root() const { return "http://127.0.0.1:" + std::to_string(port_); }
    bool Contacted()
    {
        // Connections wait in the system's queue until they are taken, so a single look at the end
        // of a test covers everything the browser did before it.
        const int connection = ::accept(socket_, nullptr, nullptr);
        if (connection < 0)
            return false;
        ::close(connection);
        return true;
    }

private:
    int socket_ = -1;
    int port_ = 0;
};

// Gives true only when the load ended in time and reported success; a failed load and a timeout
// both give false. The spy is set up before Navigate so that a quick finish is not missed.
bool LoadAndWait(QtWebBrowser& browser, const QString& address)
{
    QSignalSpy finished(&browser, &QWebEngineView::loadFinished);
    browser.Navigate(address);
    return finished.wait(kGenerousMs) && finished.first().first().toBool();
}

QString Text(QtWebBrowser& browser)
{
    // A page without a body gives empty text instead of a script error.
    return EvaluateInViewerWorld(browser, QStringLiteral("document.body ? document.body.innerText : ''"), kGenerousMs).toString();
}

}  // namespace

class BundledSiteXvfbTest : public QObject {
    Q_OBJECT

private slots:
    void theBundledAddressShowsTheProgramsOwnSite()
    {
        ForeignListener foreign;
        TempFolder home;
        const SettingsFile settings(home / "iniSRT_V.ini");
        WriteSetting(settings, SettingKey::ListingsSite, foreign.Root());
        // Declared before the browser and the redirect, so it is destroyed after them; the
        // browser's addressAsKnown function holds a reference to it.
        BundledSampleSite site(settings, foreign.Root(), GETSORENTA_BIN_DIR);
        QtWebBrowser browser({.addressAsKnown = [&site](const QUrl& shown) { return site.AddressAsKnown(shown); }});
        BundledSiteRedirect redirect(site);
        // The interceptor sits on the profile and sees the requests of its pages before they
        // leave, so it has to be in place before the first Navigate.
        browser.page()->profile()->setUrlRequestInterceptor(&redirect);
        browser.resize(800, 600);
        browser.show();

        const QString news = QString::fromStdString(foreign.Root() + "/news/index.html");
        QVERIFY(LoadAndWait(browser, news));
        // The listener never answers anything, so this text can only have come from the program's
        // own site.
        QVERIFY2(Text(browser).contains(QStringLiteral("駅前に新しい広場が完成")), qPrintable(Text(browser)));
        QCOMPARE(browser.LocationURL(), news);
        // The engine's own url() holds the private port, while LocationURL above gives the bundled
        // address: the mapping back is applied to what is shown, not to what is loaded.
        QCOMPARE(browser.url().port(), site.EnsureRunning());
        // A link of the site's own page stays with it.
        const QString top = QString::fromStdString(foreign.Root() + "/");
        QVERIFY(LoadAndWait(browser, top));
        QCOMPARE(browser.LocationURL(), top);
        QVERIFY(browser.GoBack());
        // Going back happens asynchronously, so the address is polled until it changes. It must
        // again be the bundled one, although the history entry was loaded from the private port.
        QTRY_COMPARE_WITH_TIMEOUT(browser.LocationURL(), news, kGenerousMs);
        QVERIFY(!foreign.Contacted());
    }

    void withoutTheProgramTheForeignListenerIsNotAskedEither()
    {
        ForeignListener foreign;
        TempFolder home;
        TempFolder empty;
        const SettingsFile settings(home / "iniSRT_V.ini");
        WriteSetting(settings, SettingKey::ListingsSite, foreign.Root());
        // With an empty folder there is no program to start, while the setting still names the
        // bundled address.
        BundledSampleSite site(settings, foreign.Root(), empty.path());
        QtWebBrowser browser({});
        BundledSiteRedirect redirect(site);
        browser.page()->profile()->setUrlRequestInterceptor(&redirect);
        browser.resize(800, 600);
        browser.show();
        // A false result alone would not prove much, since a request to the silent listener would
        // also end without a page; the check that follows tells the two apart.
        QVERIFY(!LoadAndWait(browser, QString::fromStdString(foreign.Root() + "/news/index.html")));
        QVERIFY(!foreign.Contacted());
    }
};

int main(int argc, char* argv[]) { return RunWebEngineTest<BundledSiteXvfbTest>(argc, argv); }
#include "BundledSiteXvfbTest.moc"
