// The real browser view: stored pages as local files with their anchors and pictures, scripts off
// for local files and on for web pages, the folder listing and the history steps; the site's links
// of stored pages, downloads, notices for missing pages, and the channel row that stays in view.
#ifndef Q_MOC_RUN  // moc cannot read <chrono>
#include "support/WebEngineTestSupport.h"
#include "support/SampleSite.h"
#endif
#include "support/ChannelLogos.h"
#include "support/RunProcess.h"
#include "support/TempFolder.h"
#include "support/WaitUntil.h"
#include "viewer/BrowserAddress.h"
#include "viewer/QtWebBrowser.h"

#include <httplib.h>

#include <QImage>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QtTest>
#include <thread>
#include <unistd.h>

using namespace sorenta;

namespace {

// Upper limit in milliseconds for the waits on pages, scripts and servers. Waits end early once
// their condition holds.
constexpr int kGenerousMs = 60000;

// A script that would retitle the page, and a picture that only a page allowed to read local files shows.
const char* const kStoredPage =
    "<html><head><meta charset=\"utf-8\"><title>stored</title></head><body>"
    "<img id=\"picture\" src=\"../image/mark.png\">"
    "<script>document.title = 'script ran';</script>"
    "<div style=\"height:3000px\">top</div><a name=\"L12\">12</a><div style=\"height:3000px\">below</div>"
    "</body></html>";

// Runs the script and waits for its answer, which arrives through a callback while qWaitFor keeps
// the event loop going. The application world is separate from the page's own scripts, so this
// also works on stored pages, where JavaScript is switched off. Without an answer in time the text
// "no answer" is returned.
QVariant Evaluate(QtWebBrowser& browser, const QString& script)
{
    QVariant result;
    bool done = false;
    browser.page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, kGenerousMs))
        return QStringLiteral("no answer");
    return result;
}

// The leading :: is needed: inside this namespace the shorter version hides the shared helper of
// the same name.
bool LoadAndWait(QtWebBrowser& browser, const std::function<void()>& start) { return ::LoadAndWait(browser, start, kGenerousMs); }

// A page without a body gives an empty string instead of a script error.
QString Text(QtWebBrowser& browser) { return Evaluate(browser, "document.body ? document.body.innerText : ''").toString(); }

bool ClickElement(QtWebBrowser& browser, const QString& id) { return ::ClickElement(browser, id, kGenerousMs); }

// Compares whole log lines, so the path must be given exactly as the site logs it, which is
// without the query.
bool Logged(const SampleSite& site, const std::string& path)
{
    const std::vector<std::string> lines = site.LogLines();
    return std::find(lines.begin(), lines.end(), path) != lines.end();
}

}  // namespace

// One store folder and one small web server serve all slots, set up once in initTestCase(). Files
// written by one slot stay for the later ones, so the slots that need a page of their own, or one
// that is missing at first, each use a different date in the file name. Each slot that needs a
// view builds its own QtWebBrowser, so history and scroll position do not carry over.
class QtWebBrowserTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The width of 7 is what a later test reads back as naturalWidth; a picture that failed to
        // load would report 0.
        QImage picture(7, 5, QImage::Format_RGB32);
        picture.fill(Qt::red);
        std::filesystem::create_directories(folder_ / "image");
        QVERIFY(picture.save(QString::fromStdString((folder_ / "image" / "mark.png").string())));
        WriteFileBytes(folder_ / "html" / "0820031113.htm", kStoredPage);

        // The system picks a free port, so parallel runs do not collide. The tests build their
        // addresses from port_.
        port_ = server_.bind_to_any_port("127.0.0.1");
        QVERIFY(port_ > 0);
        server_.Get("/script.html", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<html><head><title>web</title></head><body>"
                                 "<script>document.title = 'web script ran';</script></body></html>",
                                 "text/html");
        });
        // listen_after_bind() blocks until the server is stopped, hence the thread of its own.
        // Waiting for is_running() keeps the first request from coming too early.
        serverThread_ = std::thread([this] { server_.listen_after_bind(); });
        QVERIFY(QTest::qWaitFor([this] { return server_.is_running(); }, kGenerousMs));
    }
    void cleanupTestCase()
    {
        // stop() makes the listening call return, and only then can join() finish. The joinable
        // check covers a setup that failed before the thread was started.
        server_.stop();
        if (serverThread_.joinable())
            serverThread_.join();
    }

    void addressesOfStoredPagesKeepTheirAnchor()
    {
        // The part after # must become the fragment of the address. Left in the path, it would be
        // encoded as part of the file name and no such file would be found.
        const QUrl url = BrowserAddress("/x/html/0820031113.htm#L12");
        QCOMPARE(url.scheme(), QString("file"));
        QCOMPARE(url.toLocalFile(), QString("/x/html/0820031113.htm"));
        QCOMPARE(url.fragment(), QString("L12"));
        QCOMPARE(BrowserAddress("/x/html/").toLocalFile(), QString("/x/html/"));
        // An address without a scheme is taken as a web address, and blanks or line ends around a
        // typed one are dropped.
        QCOMPARE(BrowserAddress("www.example.test").toString(), QString("http://www.example.test"));
        QCOMPARE(BrowserAddress(" http://127.0.0.1:8642/news/index.html\n").toString(),
                 QString("http://127.0.0.1:8642/news/index.html"));
        // Scripts depend on the address alone: on for the web, off for data addresses and local
        // files. A folder, given with a closing slash, is the local exception, as Chromium fills
        // its file listing by script.
        QVERIFY(ScriptsAllowedFor(QUrl("https://a.test/")));
        QVERIFY(!ScriptsAllowedFor(QUrl("file:///x")));
        QVERIFY(!ScriptsAllowedFor(QUrl("data:text/html,x")));
        QVERIFY(!ScriptsAllowedFor(QUrl::fromLocalFile(QString::fromStdString((folder_ / "html" / "0820031113.htm").string()))));
        QVERIFY(ScriptsAllowedFor(QUrl::fromLocalFile(QString::fromStdString((folder_ / "html").string()) + "/")));
    }

    // Each row gives the page shown, the link's target as the browser resolved it, and the site's
    // root. The store is /home/u/gs in all rows.
    void siteAddressesOfStoreLinks_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("site");  // empty: the navigation goes ahead as asked
        const QString page = "file:///home/u/gs/html/0820031113.htm";
        QTest::newRow("programme") << page << "file:///prog/tokyo/1113/0-300.html" << "http://s.test" << "http://s.test/prog/tokyo/1113/0-300.html";
        // The root's closing slash and the path's leading one must not add up to two.
        QTest::newRow("root with a slash") << page << "file:///prog/a.html" << "http://s.test/" << "http://s.test/prog/a.html";
        QTest::newRow("query and fragment") << page << "file:///a.cgi?x=1&y=%E6%9D%B1#top" << "https://s.test" << "https://s.test/a.cgi?x=1&y=%E6%9D%B1#top";
        QTest::newRow("encoded path") << page << "file:///prog/%E6%9D%B1%20x.html" << "http://s.test" << "http://s.test/prog/%E6%9D%B1%20x.html";
        // Targets inside the store are real local files and must stay local, both pages and
        // pictures.
        QTest::newRow("another stored page") << page << "file:///home/u/gs/html/0820031114.htm#L5" << "http://s.test" << "";
        QTest::newRow("an image of the store") << page << "file:///home/u/gs/image/a.gif" << "http://s.test" << "";
        // Only links of pages inside the store are redirected; other local files and web pages
        // keep their targets.
        QTest::newRow("shown page outside the store") << "file:///tmp/x.htm" << "file:///prog/a.html" << "http://s.test" << "";
        QTest::newRow("a web page's link") << "http://s.test/" << "file:///prog/a.html" << "http://s.test" << "";
        QTest::newRow("web target") << page << "http://other.test/" << "http://s.test" << "";
        // A root that is not a web address gives no redirection, so a link cannot be sent to
        // another local path by it.
        QTest::newRow("root that is no web address") << page << "file:///prog/a.html" << "file:///x" << "";
        // /home/u/gs2 begins with the same letters as /home/u/gs but is another folder, so
        // comparing the bare text of the paths would not be enough.
        QTest::newRow("folder that only starts alike") << "file:///home/u/gs2/html/a.htm" << "file:///prog/a.html" << "http://s.test" << "";
    }
    void siteAddressesOfStoreLinks()
    {
        QFETCH(QString, shown);
        QFETCH(QString, target);
        QFETCH(QString, root);
        QFETCH(QString, site);
        // The fully encoded form keeps %20 and %E6 visible, so a change in the encoding would show
        // up. An empty QUrl gives the empty string that stands for no redirection.
        QCOMPARE(SiteAddressOfStoreLink(QUrl(shown), QUrl(target), "/home/u/gs", root).toString(QUrl::FullyEncoded), site);
    }

    void storedPageShowsItsPicturesButRunsNoScript()
    {
        QtWebBrowser browser({.programFolder = QString::fromStdString(folder_.path().string())});
        browser.resize(800, 600);
        browser.show();
        const QString path = QString::fromStdString((folder_ / "html" / "0820031113.htm").string());
        QVERIFY(LoadAndWait(browser, [&] { browser.Navigate(path + "#L12"); }));
        // The page's script would set the title to "script ran", so the unchanged title shows that
        // it did not run.
        QCOMPARE(browser.LocationName(), QString("stored"));
        QVERIFY(browser.LocationURL().startsWith("file:///"));
        QVERIFY(browser.LocationURL().endsWith("0820031113.htm#L12"));
        QCOMPARE(Evaluate(browser, "document.getElementById('picture').naturalWidth").toInt(), 7);
        // Scrolled to the anchor.
        QVERIFY(Evaluate(browser, "window.scrollY").toInt() > 2000);
    }

    void pageStoredAfterItWasMissingStillScrollsToItsAnchor()
    {
        QtWebBrowser browser({});
        browser.resize(800, 600);
        browser.show();
        const auto page = folder_ / "html" / "0820031114.htm";
        const QString path = QString::fromStdString(page.string()) + "#L12";
        // The result is ignored on purpose, since the file does not exist yet. The request below
        // repeats the very same address and must still load the new file instead of counting as
        // already shown.
        LoadAndWait(browser, [&] { browser.Navigate(path); });  // not stored yet: an error page
        WriteFileBytes(page, kStoredPage);
        QVERIFY(LoadAndWait(browser, [&] { browser.Navigate(path); }));
        QCOMPARE(browser.LocationName(), QString("stored"));
        // The scrolling may come after the load is reported as finished, hence the wait instead of
        // a single look.
        QVERIFY(WaitUntil([&] { return Evaluate(browser, "window.scrollY").toInt() > 2000; }, kGenerousMs));
    }

    void webPageRunsItsScripts()
    {
        QtWebBrowser browser({});
        browser.show();
        const QString address = QStringLiteral("http://127.0.0.1:%1/script.html").arg(port_);
        QVERIFY(LoadAndWait(browser, [&] { browser.Navigate2(address); }));
        // The title is first "web" and changes once the script has run, which may be reported
        // after the load has ended.
        QTRY_COMPARE_WITH_TIMEOUT(browser.LocationName(), QString("web script ran"), kGenerousMs);
        QCOMPARE(browser.LocationURL(), address);

        // Back on a local file, scripts are off again.
        const QString path = QString::fromStdString((folder_ / "html" / "0820031113.htm").string());
        // The page has no anchor L4, but the address keeps it, which lets the steps below
        // recognise this history entry.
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
        // The page with #L4 is the newest entry, so there is nothing further forward and the call
        // must say so.
        QVERIFY(!browser.GoForward());
    }

    void folderAddressListsTheFiles()
    {
        // The home address is given as a function because the port is known only at run time;
        // GoHome() has to end up at what it returns.
        QtWebBrowser browser({.homeAddress = [this] { return QStringLiteral("http://127.0.0.1:%1/script.html").arg(port_); }});
        browser.show();
        // A new view has no history, so going back is refused.
        QVERIFY(!browser.GoBack());
        const QString folder = QString::fromStdString((folder_ / "html").string()) + "/";
        QVERIFY(LoadAndWait(browser, [&] { browser.Navigate2(folder); }));
        // The file names are waited for, since the listing may still be filling up when the load
        // ends.
        QVERIFY(WaitUntil([&] { return Evaluate(browser, "document.body.innerText").toString().contains("0820031113.htm"); },
                          kGenerousMs));
        QVERIFY(LoadAndWait(browser, [&] { browser.GoHome(); }));
        QCOMPARE(browser.LocationURL(), QStringLiteral("http://127.0.0.1:%1/script.html").arg(port_));
    }

    void linksOfStoredPagesOpenOnTheListingsSite()
    {
        SampleSite site({"--today", "2003/11/13"});
        const QString root = QString::fromStdString(site.RootAddress());
        const auto page = folder_ / "html" / "0820031115.htm";
        // The first three links and the form start with a slash and so point outside the store,
        // while "stored" is relative and stays inside it. "window" asks for a new window, yet its
        // page is expected in the same view.
        WriteFileBytes(page, "<html><head><meta charset=\"utf-8\"><title>links</title></head><body>"
                             "<a id=\"prog\" href=\"/prog/tokyo/1113/0-300.html\">prog</a><br>"
                             "<a id=\"query\" href=\"/prog/tokyo/1113/0-310.html?from=store\">query</a><br>"
                             "<a id=\"window\" href=\"/prog/tokyo/1113/0-325.html\" target=\"_blank\">window</a><br>"
                             "<a id=\"stored\" href=\"0820031113.htm#L12\">stored</a>"
                             "<form action=\"/search\"><input name=\"q\" value=\"news\"><input type=\"submit\" id=\"form\"></form>"
                             "</body></html>");
        // The browser's callback refers to this variable, so assigning to it further down changes
        // the root without touching the browser.
        QString siteRoot = root;
        QtWebBrowser browser({.programFolder = QString::fromStdString(folder_.path().string()),
                              .listingsRoot = [&siteRoot] { return siteRoot; }});
        browser.resize(800, 600);
        browser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&browser));
        const QString path = QString::fromStdString(page.string());

        struct Case {
            QString id;
            QString address;  // where the view ends
            std::string logged;  // what the site sees; empty: nothing
        };
        // The logged path has no query even where the address has one: the form ends at
        // /search?q=news and is logged as /search.
        const Case cases[] = {
            {"prog", root + "/prog/tokyo/1113/0-300.html", "/prog/tokyo/1113/0-300.html"},
            {"query", root + "/prog/tokyo/1113/0-310.html?from=store", "/prog/tokyo/1113/0-310.html"},
            {"window", root + "/prog/tokyo/1113/0-325.html", "/prog/tokyo/1113/0-325.html"},
            {"form", root + "/search?q=news", "/search"},
            {"stored", QUrl::fromLocalFile(QString::fromStdString((folder_ / "html" / "0820031113.htm").string())).toString() + "#L12", {}},
        };
        for (const Case& link : cases) {
            // Each case starts from the stored page again, because the previous click has led away
            // from it.
            QVERIFY(LoadAndWait(browser, [&] { browser.Navigate(path); }));
            QVERIFY(ClickElement(browser, link.id));
            // Both the engine's own address and the one reported to the window must match, as
            // either could lag behind the other.
            QVERIFY2(WaitUntil([&] { return browser.url().toString() == link.address && browser.LocationURL() == link.address; }, kGenerousMs),
                     qPrintable(link.id + ": " + browser.LocationURL()));
            if (link.logged.empty())
                continue;
            // The programme's page from the site, with scripts on as for any web page.
            QVERIFY2(WaitUntil([&] { return Logged(site, link.logged); }, kGenerousMs), qPrintable(link.id));
            // Only the programme pages carry this title; the search result is checked by its
            // address and log entry alone.
            if (link.logged.starts_with("/prog/"))
                QVERIFY(WaitUntil([&] { return browser.LocationName().contains("まるごとテレビ番組表"); }, kGenerousMs));
            QVERIFY(browser.page()->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));
        }

        // The root is read at the moment of the click.
        SampleSite other({"--today", "2003/11/13"});
        siteRoot = QString::fromStdString(other.RootAddress());
        QVERIFY(LoadAndWait(browser, [&] { browser.Navigate(path); }));
        QVERIFY(ClickElement(browser, "prog"));
        QVERIFY(WaitUntil([&] { return Logged(other, "/prog/tokyo/1113/0-300.html"); }, kGenerousMs));
    }

    void downloadsAreSavedAndNeverOpened()
    {
        SampleSite site({"--today", "2003/11/13"});
        TempFolder downloads;
        const auto page = folder_ / "html" / "0820031116.htm";
        WriteFileBytes(page, "<html><head><meta charset=\"utf-8\"><title>reserve</title></head><body>"
                             "<a id=\"reserve\" href=\"/iepg/tokyo/11132000-3.tvpi\">[予約]</a></body></html>");
        // The test does not create the folder ダウンロード inside downloads, so saving has to work with
        // a folder that is not there yet.
        QtWebBrowser browser({.programFolder = QString::fromStdString(folder_.path().string()),
                              .listingsRoot = [&site] { return QString::fromStdString(site.RootAddress()); },
                              .downloadFolder = [&downloads] { return QString::fromStdString((downloads / "ダウンロード").string()); }});
        browser.resize(800, 600);
        browser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&browser));
        // Connected before the click, so that a quick download cannot give its notice unseen.
        QSignalSpy notices(&browser, &QtWebBrowser::userNotice);
        const QString path = QString::fromStdString(page.string());
        QVERIFY(LoadAndWait(browser, [&] { browser.Navigate(path); }));
        QVERIFY(ClickElement(browser, "reserve"));
        QVERIFY(WaitUntil([&] { return notices.size() == 1; }, kGenerousMs));

        const auto saved = downloads / "ダウンロード" / "11132000-3.tvpi";
        QVERIFY(std::filesystem::exists(saved));
        // The start time in the saved bytes shows that the site's reservation file arrived, and
        // not an empty or error page under its name.
        QVERIFY(ReadFileBytes(saved).find("start: 20:00") != std::string::npos);
        QCOMPARE(notices.first().first().toString(),
                 QString("録画予約ソフト用の予約ファイルを保存しました。\r\n") + QString::fromStdString(saved.string()));
        // The view stays on the stored page.
        QVERIFY(WaitUntil([&] { return browser.LocationURL().endsWith("0820031116.htm"); }, kGenerousMs));
        QCOMPARE(browser.LocationName(), QString("reserve"));
    }

    void missingPageShowsANoticeUnderItsOwnAddress()
    {
        QtWebBrowser browser({});
        browser.resize(800, 600);
        browser.show();
        const auto page = folder_ / "html" / "0820031117.htm";
        const QString path = QString::fromStdString(page.string());
        const QString address = QUrl::fromLocalFile(path).toString() + "#L19";

        // A file the window did not know to be missing.
        QVERIFY(LoadAndWait(browser, [&] { browser.Navigate(path + "#L19"); }));
        QVERIFY(Text(browser).contains("次のファイルはありません。"));
        QVERIFY(Text(browser).contains(path));
        QCOMPARE(browser.LocationURL(), address);

        // The window's own words for a stored page.
        QVERIFY(LoadAndWait(browser, [&] { browser.ShowNotice(path + "#L19", "東京の2003/11/17の番組表はありません。\n「取込む」で取り込めます。"); }));
        // The single line break of the notice comes back as two, the way innerText separates
        // paragraphs.
        QCOMPARE(Text(browser), QString("東京の2003/11/17の番組表はありません。\n\n「取込む」で取り込めます。"));
        QCOMPARE(browser.LocationURL(), address);

        // Once stored, 更新 shows the page itself.
        WriteFileBytes(page, kStoredPage);
        // Refreshing has to go by the page's address and not repeat the notice's content. That
        // works only because the notice was shown under the address of the missing file.
        QVERIFY(LoadAndWait(browser, [&] { browser.Refresh2(); }));
        QCOMPARE(browser.LocationName(), QString("stored"));
        QCOMPARE(browser.LocationURL(), address);
    }

    void hourWithoutAnchorShowsTheTopOfThePage()
    {
        QtWebBrowser browser({});
        browser.resize(800, 600);
        browser.show();
        const QString path = QString::fromStdString((folder_ / "html" / "0820031113.htm").string());
        // Scrolls down first, as a view that was at the top all along would prove nothing.
        QVERIFY(LoadAndWait(browser, [&] { browser.Navigate(path + "#L12"); }));
        QVERIFY(WaitUntil([&] { return Evaluate(browser, "window.scrollY").toInt() > 2000; }, kGenerousMs));
        // Only the fragment changes, so no new load is waited for. A browser leaves the scroll
        // position alone when an anchor does not exist, so the return to the top has to come from
        // the view itself.
        browser.Navigate(path + "#L4");
        QVERIFY(WaitUntil([&] { return Evaluate(browser, "window.scrollY").toInt() == 0; }, kGenerousMs));
        QVERIFY(browser.LocationURL().endsWith("#L4"));
    }

    void channelRowStaysInViewAtEveningHours()
    {
        TempFolder store;
        // The sample program writes a store of two days with a fixed date, so the page for
        // 2003/11/13 exists on whatever day the test runs.
        const ProcessResult generated =
            RunProgram("sample-site", {"generate-store", store.path().string(), "--days", "2", "--today", "2003/11/13"});
        QCOMPARE(generated.status, 0);
        const auto page = store / "html" / "0820031113.htm";
        // Kept for the comparison at the end of the loop: the row may be changed in the view, but
        // the stored file must remain the same byte for byte.
        const std::string bytes = ReadFileBytes(page);
        // A wide view, and a narrow one where the channel names wrap and the heading row grows.
        for (const QSize size : {QSize(1200, 700), QSize(800, 360)}) {
            QtWebBrowser browser({.programFolder = QString::fromStdString(store.path().string())});
            browser.resize(size);
            browser.show();
            QVERIFY(QTest::qWaitForWindowExposed(&browser));
            QVERIFY(LoadAndWait(browser, [&] { browser.Navigate(QString::fromStdString(page.string()) + "#L19"); }));
            QVERIFY(WaitUntil([&] { return Evaluate(browser, "window.scrollY").toInt() > 2000; }, kGenerousMs));

            // Every logo of the row that heads the listing is drawn on top inside the view, and the
            // hour's row is not hidden beneath them.
            const QString check = ChannelLogosInViewScript("L19");
            QVariantList result;
            // The script answers with three values: two counts that must agree and a flag for the
            // hour's row. It is asked again until the counts match, since the layout may still be
            // settling.
            QVERIFY(WaitUntil([&] { result = Evaluate(browser, check).toList(); return result.size() == 3 && result[0].toInt() == result[1].toInt(); },
                              kGenerousMs));
            // Two counts of zero would also agree, so at least five logos are required as well.
            QVERIFY(result[0].toInt() >= 5);
            QVERIFY2(result[2].toBool(), qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
            QCOMPARE(ReadFileBytes(page), bytes);
            // The row has to stay in place while the page's own scripts are off.
            QVERIFY(!browser.page()->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));
        }
    }

private:
    TempFolder folder_;
    httplib::Server server_;
    // Its function uses this object and server_, so cleanupTestCase() joins it before the members
    // are destroyed.
    std::thread serverThread_;
    int port_ = 0;
};

int main(int argc, char* argv[]) { return RunWebEngineTest<QtWebBrowserTest>(argc, argv); }

#include "QtWebBrowserXvfbTest.moc"
