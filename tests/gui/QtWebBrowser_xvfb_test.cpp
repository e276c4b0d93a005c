// The real browser view: stored pages as local files with their anchors and pictures, scripts off
// for local files and on for web pages, the folder listing and the history steps.
#include "support/TempFolder.h"
#include "support/WaitUntil.h"
#include "viewer/BrowserAddress.h"
#include "viewer/QtWebBrowser.h"

#include <httplib.h>

#include <QImage>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QtTest>
#include <thread>
#include <unistd.h>

using namespace sorenta;

namespace {

// An upper limit for the waits, which return as soon as their condition holds, so a passing test
// is not slowed by it.
constexpr int kGenerousMs = 60000;

// A script that would retitle the page, and a picture that only a page allowed to read local files shows.
const char* const kStoredPage =
    "<html><head><meta charset=\"utf-8\"><title>stored</title></head><body>"
    "<img id=\"picture\" src=\"../image/mark.png\">"
    "<script>document.title = 'script ran';</script>"
    "<div style=\"height:3000px\">top</div><a name=\"L12\">12</a><div style=\"height:3000px\">below</div>"
    "</body></html>";

// Asks the page itself and runs the event loop until the answer arrives, so a test can use the
// value on its next line. After a timeout the text "no answer" comes back, which toInt() turns
// into 0, so the width and scroll checks fail rather than pass by chance.
QVariant Evaluate(QtWebBrowser& browser, const QString& script)
{
    QVariant result;
    bool done = false;
    // Qt's JavaScript switch governs the main world only. A script in the application world
    // therefore still gets answers from a page whose own scripts are off, and it sees the same
    // document.
    browser.page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, kGenerousMs))
        return QStringLiteral("no answer");
    return result;
}

// Returns true only when the load that `start` sets off ends well; a failed load and a timeout
// both give false. The spy is connected before `start` runs, so the signal of a quick load is not
// missed.
bool LoadAndWait(QtWebBrowser& browser, const std::function<void()>& start)
{
    QSignalSpy finished(&browser, &QWebEngineView::loadFinished);
    start();
    return finished.wait(kGenerousMs) && finished.first().first().toBool();
}

}  // namespace

// The test slots share one folder and one web server, both set up in initTestCase. Each slot makes
// its own browser, so the history begins empty each time.
class QtWebBrowserTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The width of 7 is what storedPageShowsItsPicturesButRunsNoScript reads back as
        // naturalWidth; a picture that did not load would give 0.
        QImage picture(7, 5, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // QImage::save does not create folders. "image" has to lie beside "html", because the
        // stored page asks for ../image/mark.png.
        std::filesystem::create_directories(folder_ / "image");
        QVERIFY(picture.save(QString::fromStdString((folder_ / "image" / "mark.png").string())));
        WriteFileBytes(folder_ / "html" / "0820031113.htm", kStoredPage);

        // Binding comes before the thread starts, so the port the system picked is known here and
        // the tests can build addresses from it. A failed bind gives a negative number.
        port_ = server_.bind_to_any_port("127.0.0.1");
        QVERIFY(port_ > 0);
        server_.Get("/script.html", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<html><head><title>web</title></head><body>"
                                 "<script>document.title = 'web script ran';</script></body></html>",
                                 "text/html");
        });
        // listen_after_bind() blocks until the server is stopped, so it needs a thread of its own;
        // the wait below keeps the first test from asking too early.
        serverThread_ = std::thread([this] { server_.listen_after_bind(); });
        QVERIFY(QTest::qWaitFor([this] { return server_.is_running(); }, kGenerousMs));
    }
    void cleanupTestCase()
    {
        // stop() makes listen_after_bind() return, and only then can the join end. The thread is
        // not joinable if the setup failed before starting it.
        server_.stop();
        if (serverThread_.joinable())
            serverThread_.join();
    }

    void addressesOfStoredPagesKeepTheirAnchor()
    {
        // The part after # has to become the fragment. Kept in the path, it would name a file
        // "0820031113.htm#L12" that does not exist.
        const QUrl url = BrowserAddress("/x/html/0820031113.htm#L12");
        QCOMPARE(url.scheme(), QString("file"));
        QCOMPARE(url.toLocalFile(), QString("/x/html/0820031113.htm"));
        QCOMPARE(url.fragment(), QString("L12"));
        QCOMPARE(BrowserAddress("/x/html/").toLocalFile(), QString("/x/html/"));
        QCOMPARE(BrowserAddress("www.example.test").toString(), QString("http://www.example.test"));
        // The blank in front and the line break at the end are dropped, as an address pasted by
        // hand may carry them.
        QCOMPARE(BrowserAddress(" http://127.0.0.1:8642/news/index.html\n").toString(),
                 QString("http://127.0.0.1:8642/news/index.html"));
        QVERIFY(ScriptsAllowedFor(QUrl("https://a.test/")));
        QVERIFY(!ScriptsAllowedFor(QUrl("file:///x")));
        QVERIFY(!ScriptsAllowedFor(QUrl("data:text/html,x")));
        QVERIFY(!ScriptsAllowedFor(QUrl::fromLocalFile(QString::fromStdString((folder_ / "html" / "0820031113.htm").string()))));
        // Unlike the file above, a folder may run scripts: Chromium's own folder listing fills in
        // its rows by script.
        QVERIFY(ScriptsAllowedFor(QUrl::fromLocalFile(QString::fromStdString((folder_ / "html").string()) + "/")));
    }

    void storedPageShowsItsPicturesButRunsNoScript()
    {
        QtWebBrowser browser([] { return QString(); });
        // The window must be much lower than the page for scrolling to show. The anchor stands
        // below a block of 3000 pixels, so a view resting on it is scrolled well past the 2000
        // checked below, while one at the top gives 0.
        browser.resize(800, 600);
        browser.show();
        const QString path = QString::fromStdString((folder_ / "html" / "0820031113.htm").string());
        QVERIFY(LoadAndWait(browser, [&] { browser.Navigate(path + "#L12"); }));
        // The title is the proof that scripts are off: had the page's script run, it would read
        // "script ran".
        QCOMPARE(browser.LocationName(), QString("stored"));
        QVERIFY(browser.LocationURL().startsWith("file:///"));
        QVERIFY(browser.LocationURL().endsWith("0820031113.htm#L12"));
        QCOMPARE(Evaluate(browser, "document.getElementById('picture').naturalWidth").toInt(), 7);
        // Scrolled to the anchor.
        QVERIFY(Evaluate(browser, "window.scrollY").toInt() > 2000);
    }

    void pageStoredAfterItWasMissingStillScrollsToItsAnchor()
    {
        QtWebBrowser browser([] { return QString(); });
        browser.resize(800, 600);
        browser.show();
        const auto page = folder_ / "html" / "0820031114.htm";
        const QString path = QString::fromStdString(page.string()) + "#L12";
        // The result is ignored because this load is expected to fail. It leaves the browser at
        // the very address, anchor included, that is asked for again below.
        LoadAndWait(browser, [&] { browser.Navigate(path); });  // not stored yet: an error page
        WriteFileBytes(page, kStoredPage);
        // The address is unchanged, so a mere jump to the anchor within the error page would not
        // do: the file has to be loaded anew, and with success.
        QVERIFY(LoadAndWait(browser, [&] { browser.Navigate(path); }));
        QCOMPARE(browser.LocationName(), QString("stored"));
        // Polled, so that a scroll which follows loadFinished still counts.
        QVERIFY(WaitUntil([&] { return Evaluate(browser, "window.scrollY").toInt() > 2000; }, kGenerousMs));
    }

    void webPageRunsItsScripts()
    {
        QtWebBrowser browser([] { return QString(); });
        browser.show();
        const QString address = QStringLiteral("http://127.0.0.1:%1/script.html").arg(port_);
        QVERIFY(LoadAndWait(browser, [&] { browser.Navigate2(address); }));
        // The title set by the script can arrive after loadFinished, hence the retries.
        QTRY_COMPARE_WITH_TIMEOUT(browser.LocationName(), QString("web script ran"), kGenerousMs);
        QCOMPARE(browser.LocationURL(), address);

        // Back on a local file, scripts are off again.
        const QString path = QString::fromStdString((folder_ / "html" / "0820031113.htm").string());
        // The stored page has no anchor L4; it loads all the same, and the ending tells this
        // history step from the web page.
        QVERIFY(LoadAndWait(browser, [&] { browser.Navigate(path + "#L4"); }));
        QCOMPARE(browser.LocationName(), QString("stored"));

        // The step's address is reported as soon as the step is asked for, as the address box reads it
        // right away.
        QVERIFY(LoadAndWait(browser, [&] {
            QVERIFY(browser.GoBack());
            QCOMPARE(browser.LocationURL(), address);
        }));
        QCOMPARE(browser.LocationURL(), address);
        QVERIFY(LoadAndWait(browser, [&] {
            QVERIFY(browser.GoForward());
            QVERIFY(browser.LocationURL().endsWith("#L4"));
        }));
        QVERIFY(browser.LocationURL().endsWith("#L4"));
        // The step forward led back to the newest entry, so there is nothing further on.
        QVERIFY(!browser.GoForward());
    }

    void folderAddressListsTheFiles()
    {
        // The function handed to the constructor supplies the home address; GoHome below has to
        // end at what it returns.
        QtWebBrowser browser([this] { return QStringLiteral("http://127.0.0.1:%1/script.html").arg(port_); });
        browser.show();
        // Nothing has been visited yet, so a step back is refused.
        QVERIFY(!browser.GoBack());
        const QString folder = QString::fromStdString((folder_ / "html").string()) + "/";
        QVERIFY(LoadAndWait(browser, [&] { browser.Navigate2(folder); }));
        QVERIFY(WaitUntil([&] { return Evaluate(browser, "document.body.innerText").toString().contains("0820031113.htm"); },
                          kGenerousMs));
        QVERIFY(LoadAndWait(browser, [&] { browser.GoHome(); }));
        QCOMPARE(browser.LocationURL(), QStringLiteral("http://127.0.0.1:%1/script.html").arg(port_));
    }

private:
    TempFolder folder_;
    httplib::Server server_;
    std::thread serverThread_;
    int port_ = 0;
};

int main(int argc, char* argv[])
{
    // Chromium does not start as root with its sandbox on. Both variables are set before the
    // browser engine starts, since it reads them then.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-background-networking --disable-component-update --disable-sync");
    QApplication application(argc, argv);
    QtWebBrowserTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "QtWebBrowser_xvfb_test.moc"
