// A hostile listings site and hostile stored pages against the real browser view: stored pages that
// would move, frame or download on their own, a site page that clicks its own download links, and
// downloads with hostile names, sizes and endings.
#ifndef Q_MOC_RUN  // moc cannot read <chrono>
#include "support/WebEngineTestSupport.h"
#endif
#include "support/TempFolder.h"
#include "support/WaitUntil.h"
#include "viewer/NoticeWindow.h"
#include "viewer/QtWebBrowser.h"
#include "viewer/ViewerPage.h"

#include <httplib.h>

#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QWebEngineDownloadRequest>
#include <QWebEngineFindTextResult>
#include <QWebEngineProfile>
#include <QtTest>
#include <arpa/inet.h>
#include <condition_variable>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <mutex>
#include <thread>

using namespace sorenta;

namespace {

// A ceiling for each wait; a condition that is met earlier ends the wait at once.
constexpr int kGenerousMs = 60000;

// Goes into the header as raw bytes that are not UTF-8, so the right name on disk shows that the
// bytes were decoded and not just passed on.
const std::string kCp932News = "\x83\x6a\x83\x85\x81\x5b\x83\x58";  // ニュース

// A folder that does not exist counts as empty. The names are sorted because a directory is listed
// in no fixed order and the result is compared with a sorted list.
std::vector<std::string> FilesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    if (std::filesystem::exists(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Looks only at boxes that are on screen; one that is hidden but not yet deleted does not count.
bool AnyMessageBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(widget) != nullptr && widget->isVisible())
            return true;
    return false;
}

}  // namespace

// The tests share one httplib server on its own thread and one hand-written server on another.
// Both start in initTestCase and are stopped in cleanupTestCase. Pages that play the stored ones
// are written into store_, which the browser is given as the program folder, while outside_ holds
// a picture that such a page must not reach.
class HostileSiteTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Binding comes apart from listening so that the port is known, and root_ can be built,
        // before the server thread starts.
        port_ = server_.bind_to_any_port("127.0.0.1");
        QVERIFY(port_ > 0);
        root_ = QStringLiteral("http://127.0.0.1:%1").arg(port_);
        // Makes a handler that offers a download. It captures the strings by value because it runs
        // long after this function has returned. The body repeats the requested path, so a saved
        // file shows which request it came from.
        const auto attachment = [](std::string disposition, std::string type = "application/octet-stream") {
            return [disposition, type](const httplib::Request& request, httplib::Response& response) {
                response.set_header("Content-Disposition", disposition);
                response.set_content("saved from " + request.path, type);
            };
        };
        server_.Get("/dot", attachment("attachment; filename=\".bash_login\""));
        server_.Get("/cp932", attachment("attachment; filename=\"" + kCp932News + ".tvpi\""));
        // Two names are offered, and the encoded one has to win: the expected file is the Japanese
        // name, not "yoyaku.tvpi".
        server_.Get("/rfc5987", attachment("attachment; filename=\"yoyaku.tvpi\"; filename*=UTF-8''%E4%BA%88%E7%B4%84.tvpi"));
        // %2F decodes to a slash, so the name reads "../../.profile". With slashes turned into
        // underscores and the leading dots dropped it becomes "_.._.profile", which stays inside
        // the folder.
        server_.Get("/climb", attachment("attachment; filename*=UTF-8''..%2F..%2F.profile"));
        // The name holds a tab, a line feed and U+202E, the sign that turns the reading direction
        // round: "ipvt.sh" would then be displayed as "hs.tvpi". Each of the three becomes an
        // underscore, giving "a_b__ipvt.sh".
        server_.Get("/control", attachment("attachment; filename*=UTF-8''a%09b%0A%E2%80%AEipvt.sh"));
        // 245 letters and the five of ".tvpi" make 250; the expected file has 246, so the stem is
        // cut and the ending kept.
        server_.Get("/long", attachment("attachment; filename=\"" + std::string(245, 'a') + ".tvpi\""));
        // No Content-Disposition here: the browser downloads it because it cannot display the
        // type, and the file name comes from the end of the path.
        server_.Get("/iepg/tokyo/11132000-3.tvpi", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("station: 3\r\n", "application/x-tv-program-info; charset=Shift_JIS");
        });
        server_.Get("/huge", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("Content-Disposition", "attachment; filename=\"huge.tvpi\"");
            // The answer announces 104857600 bytes, far over the 4 MiB limit set in Setup, so its
            // size is known to be too large from the header on.
            response.set_content_provider(100 * 1024 * 1024, "application/octet-stream", [](size_t, size_t, httplib::DataSink& sink) {
                const std::string block(64 * 1024, 'x');
                return sink.write(block.data(), block.size());
            });
        });
        server_.Get("/endless", [](const httplib::Request&, httplib::Response& response) {
            response.set_header("Content-Disposition", "attachment; filename=\"endless.tvpi\"");
            // Sent in chunks with no length announced, so the limit can only be noticed by
            // counting what arrives; it is reached after 64 blocks of 64 KiB.
            response.set_chunked_content_provider("application/octet-stream", [](size_t, httplib::DataSink& sink) {
                const std::string block(64 * 1024, 'x');
                return sink.write(block.data(), block.size());
            });
        });
        server_.Get("/stalled", [this](const httplib::Request&, httplib::Response& response) {
            response.set_header("Content-Disposition", "attachment; filename=\"stalled.tvpi\"");
            response.set_chunked_content_provider("application/octet-stream", [this](size_t offset, httplib::DataSink& sink) {
                // Enough for the browser to see what the answer is, then nothing more.
                if (offset == 0)
                    return sink.write(std::string(4096, 'x').data(), 4096);
                std::unique_lock lock(stallMutex_);
                // Holds this server thread until cleanupTestCase sets stopping_. The condition is
                // checked before sleeping too, so a late request does not wait for a wake-up that
                // has already gone by. Returning false then ends the answer.
                stallEnd_.wait(lock, [this] { return stopping_; });
                return false;
            });
        });
        // A page that clicks its own download links: plain links and links with a download attribute.
        server_.Get("/clicker.html", [](const httplib::Request&, httplib::Response& response) {
            std::string links;
            // Thirty links, of which the odd ones carry the download attribute. The number in the
            // query makes each address different while the path still leads to /dot.
            for (int i = 0; i < 30; ++i)
                links += "<a class=\"d\" href=\"/dot?n=" + std::to_string(i) + "\"" + (i % 2 ? " download" : "") + ">" + std::to_string(i) + "</a> ";
            // The script clicks all links while the page is loading and again 100 ms later. It
            // sets the title to "clicked" after the second round, and that is the sign the test
            // waits for.
            response.set_content("<html><head><title>clicker</title></head><body>" + links
                                     + "<script>var a=document.querySelectorAll('a.d');"
                                       "for(var i=0;i<a.length;i++)a[i].click();"
                                       "setTimeout(function(){for(var i=0;i<a.length;i++)a[i].click();document.title='clicked';},100);"
                                       "</script></body></html>",
                                 "text/html");
        });
        // Called on the server's threads while the tests read the log on theirs, hence the lock.
        server_.set_logger([this](const httplib::Request& request, const httplib::Response&) {
            std::lock_guard lock(logMutex_);
            log_.push_back(request.path);
        });
        // listen_after_bind returns only when the server is stopped, so it needs a thread of its
        // own.
        serverThread_ = std::thread([this] { server_.listen_after_bind(); });
        // A site that promises 1000 bytes, sends 100 and closes the connection.
        cutOff_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        QVERIFY(bind(cutOff_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
        QVERIFY(listen(cutOff_, 4) == 0);
        QVERIFY(getsockname(cutOff_, reinterpret_cast<sockaddr*>(&address), &length) == 0);
        cutOffRoot_ = QStringLiteral("http://127.0.0.1:%1").arg(ntohs(address.sin_port));
        cutOffThread_ = std::thread([this] {
            // The client is closed in the loop's last clause, which continue also reaches, so no
            // path leaves a connection open. The loop ends when accept fails, which the shutdown
            // in cleanupTestCase brings about.
            for (int client; (client = accept(cutOff_, nullptr, nullptr)) >= 0; close(client)) {
                char request[4096];
                // The request is read before answering: closing a socket with unread data can
                // reset the connection and lose the 100 bytes on their way.
                if (read(client, request, sizeof request) <= 0)
                    continue;
                const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                                           "Content-Disposition: attachment; filename=\"cut.tvpi\"\r\nContent-Length: 1000\r\n\r\n"
                    + std::string(100, 'x');
                if (write(client, answer.data(), answer.size()) < 0)
                    continue;
            }
        });
        // The server thread may not have got as far as listening yet; the tests start only once it
        // has.
        QVERIFY(QTest::qWaitFor([this] { return server_.is_running(); }, kGenerousMs));
    }
    void cleanupTestCase()
    {
        {
            // Set under the lock, so a handler that has just checked the flag and is about to
            // sleep cannot miss the notification. This has to come before the server is stopped,
            // because joining its thread would otherwise wait for the stalled handler.
            std::lock_guard lock(stallMutex_);
            stopping_ = true;
        }
        stallEnd_.notify_all();
        server_.stop();
        if (serverThread_.joinable())
            serverThread_.join();
        // close alone does not wake a thread blocked in accept; shutdown does, and the thread can
        // then be joined.
        shutdown(cutOff_, SHUT_RDWR);
        close(cutOff_);
        if (cutOffThread_.joinable())
            cutOffThread_.join();
    }

    // Stored pages whose refresh, frames and pictures would leave the store or download at once.
    void storedPagesNeitherMoveNorDownloadOnTheirOwn()
    {
        // The body is placed in the head of a stored page, and refused is the full address after
        // the browser has resolved it.
        struct Case {
            const char* name;
            std::string body;
            QString refused;  // the address the page asks for and does not get
        };
        const Case cases[] = {
            {"refresh to a site download", "<meta http-equiv=\"refresh\" content=\"0; url=" + root_.toStdString() + "/dot\">", root_ + "/dot"},
            {"refresh into the site's paths", "<meta http-equiv=\"refresh\" content=\"0; url=/iepg/tokyo/11132000-3.tvpi\">",
             "file:///iepg/tokyo/11132000-3.tvpi"},
            {"refresh to another local page", "<meta http-equiv=\"refresh\" content=\"0; url=file:///etc/passwd\">", "file:///etc/passwd"},
            {"frame of a local file", "<iframe src=\"file:///etc/passwd\"></iframe>", "file:///etc/passwd"},
            {"frame of a site download", "<iframe src=\"" + root_.toStdString() + "/cp932\"></iframe>", root_ + "/cp932"},
            {"frame climbing out of the store", "<iframe src=\"../../../../../../etc/passwd\"></iframe>", "file:///etc/passwd"},
        };
        TempFolder downloads;
        QtWebBrowser browser(Setup(downloads));
        browser.resize(800, 600);
        browser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&browser));
        // The refused signal exists only on ViewerPage, so the browser must really be using that
        // class.
        auto* page = qobject_cast<ViewerPage*>(browser.page());
        QVERIFY(page != nullptr);
        QSignalSpy notices(&browser, &QtWebBrowser::userNotice);
        QSignalSpy downloadsAsked(browser.page()->profile(), &QWebEngineProfile::downloadRequested);
        // Taken before the first page loads; an unchanged size at the end shows that no request
        // reached the server.
        const std::size_t logged = LogSize();
        for (const Case& c : cases) {
            const auto stored = store_ / "html" / "0820031113.htm";
            // The outside picture is named by its full file address, the inside one relative to
            // the html folder. Setup saves the same picture in both places, so only the location
            // can make the difference.
            WriteFileBytes(stored, "<html><head><meta charset=\"utf-8\"><title>stored</title>" + c.body
                                       + "</head><body>stored page<img id=\"outside\" src=\"" + QUrl::fromLocalFile(QString::fromStdString((outside_ / "mark.png").string())).toString().toStdString() + "\">"
                                         "<img id=\"inside\" src=\"../image/mark.png\"></body></html>");
            // Made anew for each case and before loading, since a refresh after 0 seconds can be
            // refused while the page is still loading.
            QSignalSpy refused(page, &ViewerPage::refused);
            QVERIFY2(LoadAndWait(browser, [&] { browser.Navigate(QString::fromStdString(stored.string())); }, kGenerousMs), c.name);
            // The signal may also come for other addresses, so the expected one is looked for
            // among all that were refused and need not be the first.
            QVERIFY2(WaitUntil([&] { return std::any_of(refused.begin(), refused.end(), [&](const QList<QVariant>& r) {
                                   return r.first().toUrl().toString() == c.refused; }); }, kGenerousMs),
                     c.name);
            QVERIFY2(browser.url().toLocalFile() == QString::fromStdString(stored.string()), c.name);
            QCOMPARE(browser.LocationName(), QString("stored"));
            // No picture from outside the program folder; the store's own pictures show.
            QCOMPARE(EvaluateInViewerWorld(browser, "document.getElementById('outside').naturalWidth", kGenerousMs).toInt(), 0);
            // 7 is the width of the picture made in Setup; a picture that did not load has a width
            // of 0.
            QCOMPARE(EvaluateInViewerWorld(browser, "document.getElementById('inside').naturalWidth", kGenerousMs).toInt(), 7);
            // The password file has a line that begins with "root:", so a match would mean that
            // its contents had been displayed. The result of the search arrives by signal, hence
            // the spy.
            QSignalSpy found(browser.page(), &QWebEnginePage::findTextFinished);
            browser.page()->findText("root:");
            QVERIFY(found.wait(kGenerousMs));
            QCOMPARE(found.first().first().value<QWebEngineFindTextResult>().numberOfMatches(), 0);
        }
        QCOMPARE(downloadsAsked.size(), 0);
        QCOMPARE(notices.size(), 0);
        QCOMPARE(LogSize(), logged);
        QVERIFY(FilesIn(downloads.path()).empty());
    }

    // A site page (scripts on) that clicks its download links itself, at once and a moment later.
    void pageThatClicksItsOwnDownloadsSavesNothing()
    {
        TempFolder downloads;
        QtWebBrowser browser(Setup(downloads));
        browser.resize(800, 600);
        browser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&browser));
        QSignalSpy notices(&browser, &QtWebBrowser::userNotice);
        QList<QWebEngineDownloadRequest*> asked;
        // Serves only as the owner of the connection. It is declared after the list and so
        // destroyed before it, which cuts the connection while the list still exists.
        const QObject listening;
        connect(browser.page()->profile(), &QWebEngineProfile::downloadRequested, &listening,
                [&asked](QWebEngineDownloadRequest* download) { asked.push_back(download); });
        browser.Navigate2(root_ + "/clicker.html");
        QVERIFY(WaitUntil([&] { return browser.LocationName() == "clicked"; }, kGenerousMs));
        // Every download the page asked for has ended, unsaved.
        QVERIFY(WaitUntil([&] { return !asked.empty() && std::all_of(asked.begin(), asked.end(), [](QWebEngineDownloadRequest* d) {
                                return d->isFinished(); }); }, kGenerousMs));
        // isFinished also holds for a completed download, so the state is compared to show that
        // each one was cancelled.
        for (QWebEngineDownloadRequest* download : asked)
            QCOMPARE(download->state(), QWebEngineDownloadRequest::DownloadCancelled);
        // Downloads that the page starts itself are dropped without a word; a message for each
        // would let the page flood the user.
        QCOMPARE(notices.size(), 0);
        QVERIFY(!AnyMessageBox());
        QVERIFY(FilesIn(downloads.path()).empty());
    }

    // What the user clicks is saved under a safe name, or refused with a Japanese message and nothing left behind.
    void downloadsTheUserClicks()
    {
        // The default deadline is far longer than these small downloads take, so the time limit
        // plays no part unless a case sets its own.
        struct Case {
            const char* path;
            std::string saved;  // empty: nothing is saved
            QString message;    // how the notice begins
            int deadlineMs = 120000;
        };
        // The order matters, because all cases save into one folder: the second "/dot" finds
        // "bash_login" already there and is saved as "bash_login (1)". The two cases with 2000 ms
        // must also name 2 seconds in their message.
        const Case cases[] = {
            {"/dot", "bash_login", "ファイルを保存しました。"},
            {"/cp932", "ニュース.tvpi", "録画予約ソフト用の予約ファイルを保存しました。"},
            {"/rfc5987", "予約.tvpi", "録画予約ソフト用の予約ファイルを保存しました。"},
            {"/climb", "_.._.profile", "ファイルを保存しました。"},
            {"/control", "a_b__ipvt.sh", "ファイルを保存しました。"},
            {"/long", std::string(241, 'a') + ".tvpi", "録画予約ソフト用の予約ファイルを保存しました。"},
            {"/dot", "bash_login (1)", "ファイルを保存しました。"},
            {"/iepg/tokyo/11132000-3.tvpi", "11132000-3.tvpi", "録画予約ソフト用の予約ファイルを保存しました。"},
            {"/huge", {}, "ファイルが大きすぎるため保存しませんでした"},
            {"/endless", {}, "ファイルが大きすぎるため保存しませんでした"},
            // The browser waits to resume a download that the site broke off; the time limit ends it.
            {"/cut-off", {}, "ダウンロードが 2 秒で終わらなかったため", 2000},
            {"/stalled", {}, "ダウンロードが 2 秒で終わらなかったため", 2000},
        };
        TempFolder downloads;
        std::vector<std::string> expected;
        qsizetype told = 0;
        for (const Case& c : cases) {
            // The stored page's link holds only a path, which is looked up under the listings root
            // given here. The cut-off server has a port of its own, so its case needs that root
            // instead of the usual one.
            QtWebBrowser browser(Setup(downloads, c.deadlineMs, std::string_view(c.path) == "/cut-off" ? cutOffRoot_ : root_));
            browser.resize(800, 600);
            browser.show();
            QVERIFY(QTest::qWaitForWindowExposed(&browser));
            // Connected before the click, so that the notice of a quick download is not missed.
            QSignalSpy notices(&browser, &QtWebBrowser::userNotice);
            const auto stored = store_ / "html" / "0820031114.htm";
            WriteFileBytes(stored, std::string("<html><head><meta charset=\"utf-8\"><title>links</title></head><body>"
                                               "<a id=\"link\" style=\"font-size:40px\" href=\"")
                                       + c.path + "\">[予約]</a></body></html>");
            QVERIFY(LoadAndWait(browser, [&] { browser.Navigate(QString::fromStdString(stored.string())); }, kGenerousMs));
            // A click on the element in the view, unlike the click() calls of the page's own
            // script in the test above; this one may save a file.
            QVERIFY(ClickElement(browser, "link", kGenerousMs));
            QVERIFY2(WaitUntil([&] { return notices.size() > 0; }, kGenerousMs), c.path);
            const QString message = notices.last().first().toString();
            QVERIFY2(message.startsWith(c.message), qPrintable(QString(c.path) + ": " + message));
            if (!c.saved.empty()) {
                expected.push_back(c.saved);
                const auto saved = downloads / c.saved;
                // The notice ends with the full path of the saved file, so the name told to the
                // user is the name on disk.
                QVERIFY2(message.endsWith(QString::fromStdString(saved.string())), qPrintable(message));
                QVERIFY2(std::filesystem::exists(saved), c.path);
            }
            // Nothing half-written stays, and the view stays on the stored page.
            std::sort(expected.begin(), expected.end());
            // The list holds what all cases so far have saved, so this also shows that a refused
            // download removed nothing saved earlier. It is waited for because a partial file may
            // go only after the notice.
            QVERIFY2(WaitUntil([&] { return FilesIn(downloads.path()) == expected; }, kGenerousMs), c.path);
            QVERIFY(WaitUntil([&] { return browser.LocationURL().endsWith("0820031114.htm"); }, kGenerousMs));
            // Added up over the cases and compared with their number at the end: a download that
            // gave two notices would make the sum too large.
            told += notices.size();
        }
        // One notice for each download.
        QCOMPARE(told, qsizetype(std::size(cases)));
        // The body names the path it was requested from, so the file under the decoded name is the
        // right one and its contents arrived.
        QVERIFY(ReadFileBytes(downloads / "ニュース.tvpi").find("saved from /cp932") != std::string::npos);
    }

    // The notices keep nothing waiting: several stand open while the program goes on.
    void noticesAreNotModal()
    {
        QWidget window;
        window.show();
        // The second text contains tags, which must appear as typed; that is why its text format
        // is checked below.
        QMessageBox* first = ShowNotice(&window, "ファイルを保存しました。\r\n/tmp/a");
        QMessageBox* second = ShowNotice(&window, "ファイルを保存しました。\r\n/tmp/b <b>x</b>");
        QVERIFY(first->isVisible() && second->isVisible());
        // Both boxes are visible, yet neither is modal, so the window behind them stays usable.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QCOMPARE(second->textFormat(), Qt::PlainText);
        // Becomes null when the box is deleted. Waiting for that shows that OK disposes of the box
        // and does not merely hide it, while the other notice stays open.
        QPointer<QMessageBox> closed(first);
        first->button(QMessageBox::Ok)->click();
        QVERIFY(WaitUntil([&] { return closed.isNull(); }, kGenerousMs));
        QVERIFY(second->isVisible());
    }

private:
    // Builds the browser's settings for a test. An empty root stands for root_, because a member
    // cannot be used as a default argument.
    QtWebBrowserSetup Setup(const TempFolder& downloads, int deadlineMs = 120000, QString root = {})
    {
        if (root.isEmpty())
            root = root_;
        // The pictures are made on the first call only; the one in the store tells whether both
        // have been written.
        if (!std::filesystem::exists(store_ / "image" / "mark.png")) {
            QImage picture(7, 5, QImage::Format_RGB32);
            picture.fill(Qt::red);
            std::filesystem::create_directories(store_ / "image");
            picture.save(QString::fromStdString((store_ / "image" / "mark.png").string()));
            picture.save(QString::fromStdString((outside_ / "mark.png").string()));
        }
        const QString folder = QString::fromStdString(downloads.path().string());
        // The two functions hold their own copies of the root and the folder, as they are called
        // after Setup has returned.
        return {.programFolder = QString::fromStdString(store_.path().string()),
                .listingsRoot = [root] { return root; },
                .downloadFolder = [folder] { return folder; },
                .downloadLimits = {.maxBytes = 4 * 1024 * 1024, .deadlineMs = deadlineMs}};
    }
    std::size_t LogSize()
    {
        // The server's threads may be adding to the log at this moment.
        std::lock_guard lock(logMutex_);
        return log_.size();
    }

    TempFolder store_;
    TempFolder outside_;
    httplib::Server server_;
    std::thread serverThread_;
    int port_ = 0;
    QString root_;
    std::mutex logMutex_;
    // Paths of the requests the server has answered; guarded by logMutex_.
    std::vector<std::string> log_;
    // The listening socket of the cut-off server; its thread blocks in accept on it until
    // cleanupTestCase shuts it down.
    int cutOff_ = -1;
    QString cutOffRoot_;
    std::thread cutOffThread_;
    std::mutex stallMutex_;
    std::condition_variable stallEnd_;
    // Guarded by stallMutex_ and set once, in cleanupTestCase, to release the handlers waiting in
    // /stalled.
    bool stopping_ = false;
};

int main(int argc, char* argv[]) { return RunWebEngineTest<HostileSiteTest>(argc, argv); }

#include "HostileSiteXvfbTest.moc"
