/*
 * Checks a BundledSampleSite against a real socket that occupies the port named in the bundled
 * address, so a request that went to the literal address would show up as a connection on that
 * socket. The three tests that build a site take a port from the system, form the bundled address
 * from it, write the settings file in a temporary folder and construct the site last, because it
 * is built from those settings. They then follow the address through the site's run options and
 * its two address mappings, and end by asking the socket whether anyone called. The last test uses
 * no socket and looks only at where the sample-site program is found on disk.
 */
#include "model/SettingsKeys.h"
#include "net/LocalPort.h"
#include "support/TempFolder.h"
#include "viewer/BundledSampleSite.h"

#include <QtTest>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace sorenta;

namespace {

// A listening socket on a port of the system's choice, held until the end of the scope: something
// else than the program's own site on the port of the address that names it.
class Listener {
public:
    // SOCK_NONBLOCK is what lets Contacted answer at once: with nobody waiting, a blocking accept
    // would hang the test.
    Listener()
    {
        socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        // The port stays 0 from the empty braces, so bind lets the system pick a free one, and
        // getsockname writes the real number back into the same structure.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        // The calls run in this order and stop at the first failure; qFatal then ends the process,
        // so no test goes on with port 0.
        if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(socket_, 4) != 0 || ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            qFatal("no listening socket");
        port_ = ntohs(address.sin_port);
    }
    ~Listener() { Close(); }
    void Close()
    {
        if (socket_ >= 0)
            ::close(socket_);
        // The destructor calls Close again after an explicit Close; -1 keeps it from closing a
        // descriptor number that may by then belong to something else.
        socket_ = -1;
    }
    int Port() const { return port_; }
    // True when a connection has come in (it is taken and closed).
    bool Contacted()
    {
        // The system queues a connection even while nobody accepts, so one check at the end of a
        // test also finds a call made much earlier.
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

std::string Root(int port) { return "http://127.0.0.1:" + std::to_string(port); }

// The folder that holds the built sample-site program; the tests that need it running start it
// from here.
const std::filesystem::path kBuildFolder = GETSORENTA_BIN_DIR;

}  // namespace

class BundledSampleSiteTest : public QObject {
    Q_OBJECT

private slots:
    void startsPrivatelyBesideAForeignListenerAndStopsAtTheEnd()
    {
        Listener foreign;
        const std::string bundled = Root(foreign.Port());
        TempFolder home;
        const SettingsFile settings(home / "iniSRT_V.ini");
        WriteSetting(settings, SettingKey::ListingsSite, bundled);
        WriteSetting(settings, SettingKey::WeatherSite, "https://weather.example.jp");
        // Declared outside the inner block so that the port can still be tried once the site has
        // been destroyed.
        int port = 0;
        {
            BundledSampleSite site(settings, bundled, kBuildFolder);
            QVERIFY(site.Running());
            port = site.EnsureRunning();
            QVERIFY(port != 0 && port != foreign.Port());
            QVERIFY(LocalPortAnswers(port));

            // The runs' requests for the bundled address go to the private port.
            const std::optional<HttpOptions> http = site.HttpOptionsForRun();
            QVERIFY(http.has_value());
            QCOMPARE(http->connectTo, std::vector<std::string>{"127.0.0.1:" + std::to_string(foreign.Port())
                                                                + ":127.0.0.1:" + std::to_string(port)});

            // So do the browser's; the page is then known by the bundled address again.
            const QUrl asked(QString::fromStdString(bundled + "/news/index.html?x=1#top"));
            const QUrl sent = site.RequestAddress(asked);
            QCOMPARE(sent.port(), port);
            QCOMPARE(sent.path(), QStringLiteral("/news/index.html"));
            QCOMPARE(sent.query(), QStringLiteral("x=1"));
            // The whole address has to survive the round trip, including the "#top" that the
            // checks above do not look at.
            QCOMPARE(site.AddressAsKnown(sent), asked);
            // Another host, the same host on another port, and a local file: neither mapping may
            // touch an address that is not the bundled one.
            for (const char* other : {"https://tv.example.jp/", "http://127.0.0.1:1/", "file:///tmp/a.htm"}) {
                const QUrl address(QString::fromLatin1(other));
                QCOMPARE(site.RequestAddress(address), address);
                QCOMPARE(site.AddressAsKnown(address), address);
            }
            // An address already on the private port is left as it is, so mapping twice does no
            // harm.
            QCOMPARE(site.RequestAddress(sent), sent);
        }
        // The site's destructor has run at the end of the block, and the port it used must no
        // longer answer.
        QVERIFY(!LocalPortAnswers(port));
        QVERIFY(!foreign.Contacted());
    }

    void startsWhileEitherSiteNamesIt_data()
    {
        // The column names and types must match the QFETCH lines of the test, which look them up
        // by name.
        QTest::addColumn<bool>("listings");
        QTest::addColumn<bool>("weather");
        QTest::newRow("both real sites") << false << false;
        QTest::newRow("the listings site") << true << false;
        QTest::newRow("the weather site") << false << true;
    }

    void startsWhileEitherSiteNamesIt()
    {
        QFETCH(bool, listings);
        QFETCH(bool, weather);
        Listener foreign;
        const std::string bundled = Root(foreign.Port());
        TempFolder home;
        const SettingsFile settings(home / "iniSRT_V.ini");
        // Here the setting carries a trailing slash that the bundled address lacks; the two must
        // still count as the same site.
        WriteSetting(settings, SettingKey::ListingsSite, listings ? bundled + "/" : "https://tv.example.jp");
        WriteSetting(settings, SettingKey::WeatherSite, weather ? bundled : "https://weather.example.jp");
        BundledSampleSite site(settings, bundled, kBuildFolder);
        QCOMPARE(site.Running(), listings || weather);
        // A real listings site's runs go where it says.
        const std::optional<HttpOptions> http = site.HttpOptionsForRun();
        QVERIFY(http.has_value());
        // Only the listings setting matters for runs: in the weather row the site is running, yet
        // connectTo is empty. The options themselves are present in all three rows.
        QCOMPARE(http->connectTo.empty(), !listings);
        QVERIFY(!foreign.Contacted());
    }

    void withoutTheProgramNothingIsAskedInItsPlace()
    {
        Listener foreign;
        const std::string bundled = Root(foreign.Port());
        TempFolder home;
        TempFolder empty;
        const SettingsFile settings(home / "iniSRT_V.ini");
        WriteSetting(settings, SettingKey::ListingsSite, bundled);
        // The empty folder stands where the other tests pass the build folder, so there is no
        // program to start although the setting names the bundled site.
        BundledSampleSite site(settings, bundled, empty.path());
        QVERIFY(!site.Running());
        // No options at all differs from options with an empty connectTo, which the test above
        // gets for a real listings site.
        QVERIFY(!site.HttpOptionsForRun().has_value());
        QVERIFY(site.RequestAddress(QUrl(QString::fromStdString(bundled + "/"))).isEmpty());  // blocked
        QVERIFY(!foreign.Contacted());
    }

    void foundAmongThePrivateFilesOrBesideTheExecutable()
    {
        TempFolder root;
        std::filesystem::create_directories(root / "usr" / "bin");
        std::filesystem::create_directories(root / "usr" / "lib" / "getsorenta");
        // The folders exist but the program does not yet, and the answer is an empty path.
        QCOMPARE(BundledSampleSite::Locate(root / "usr" / "bin"), std::filesystem::path());
        const std::filesystem::path installed = root / "usr" / "lib" / "getsorenta" / "sample-site";
        // copy_file carries the permissions over too, so the copy can be run and is accepted until
        // they are taken away below.
        std::filesystem::copy_file(kBuildFolder / "sample-site", installed);
        QCOMPARE(BundledSampleSite::Locate(root / "usr" / "bin"), installed);
        // The network part of the command-line tool lies beside it.
        QCOMPARE(BundledSampleSite::Locate(root / "usr" / "lib" / "getsorenta"), installed);
        QCOMPARE(BundledSampleSite::Locate(kBuildFolder), kBuildFolder / "sample-site");
        // A file that cannot be run is no sample site.
        std::filesystem::permissions(installed, std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                                                    std::filesystem::perms::others_exec,
                                     std::filesystem::perm_options::remove);
        // The file is still in place, so the empty answer can only come from the missing execute
        // permission.
        QCOMPARE(BundledSampleSite::Locate(root / "usr" / "bin"), std::filesystem::path());
    }
};

QTEST_GUILESS_MAIN(BundledSampleSiteTest)
#include "BundledSampleSiteTest.moc"
