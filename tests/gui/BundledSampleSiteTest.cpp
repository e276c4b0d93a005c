#include "net/LocalPort.h"
#include "support/TempFolder.h"
#include "viewer/BundledSampleSite.h"

#include <QtTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace sorenta;

namespace {

// A listening socket on a port of the system's choice, held until the end of the scope.
class Listener {
public:
    Listener()
    {
        socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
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
        socket_ = -1;
    }
    int Port() const { return port_; }

private:
    int socket_ = -1;
    int port_ = 0;
};

// A port that was free a moment ago.
int FreePort()
{
    Listener listener;
    return listener.Port();
}

std::string Root(int port) { return "http://127.0.0.1:" + std::to_string(port); }

const std::filesystem::path kBuildFolder = GETSORENTA_BIN_DIR;

}  // namespace

class BundledSampleSiteTest : public QObject {
    Q_OBJECT

private slots:
    void startsOnItsOwnAddressAndStopsAtTheEnd()
    {
        const int port = FreePort();
        {
            BundledSampleSite site(Root(port), Root(port), kBuildFolder);
            QVERIFY(site.Running());
            QVERIFY(LocalPortAnswers(port));
        }
        QVERIFY(!LocalPortAnswers(port));
    }

    void startsNothingOtherwise_data()
    {
        QTest::addColumn<QString>("listings");
        QTest::addColumn<bool>("somethingListens");
        QTest::addColumn<bool>("bundled");
        QTest::newRow("a real site") << QStringLiteral("https://tv.example.jp") << false << true;
        QTest::newRow("another local port") << QStringLiteral("http://127.0.0.1:1") << false << true;
        QTest::newRow("the address already answers") << QString() << true << true;
        QTest::newRow("no bundled site") << QString() << false << false;
    }

    void startsNothingOtherwise()
    {
        QFETCH(QString, listings);
        QFETCH(bool, somethingListens);
        QFETCH(bool, bundled);
        Listener listener;
        const int port = listener.Port();
        if (!somethingListens)
            listener.Close();
        TempFolder empty;
        const std::string listingsRoot = listings.isEmpty() ? Root(port) : listings.toStdString();
        BundledSampleSite site(listingsRoot, Root(port), bundled ? kBuildFolder : empty.path());
        QVERIFY(!site.Running());
        QCOMPARE(LocalPortAnswers(port), somethingListens);
    }

    void foundAmongThePrivateFilesOrBesideTheExecutable()
    {
        TempFolder root;
        std::filesystem::create_directories(root / "usr" / "bin");
        std::filesystem::create_directories(root / "usr" / "lib" / "getsorenta");
        QCOMPARE(BundledSampleSite::Locate(root / "usr" / "bin"), std::filesystem::path());
        const std::filesystem::path installed = root / "usr" / "lib" / "getsorenta" / "sample-site";
        std::filesystem::copy_file(kBuildFolder / "sample-site", installed);
        QCOMPARE(BundledSampleSite::Locate(root / "usr" / "bin"), installed);
        QCOMPARE(BundledSampleSite::Locate(kBuildFolder), kBuildFolder / "sample-site");
        // A file that cannot be run is no sample site.
        std::filesystem::permissions(installed, std::filesystem::perms::owner_exec | std::filesystem::perms::group_exec |
                                                    std::filesystem::perms::others_exec,
                                     std::filesystem::perm_options::remove);
        QCOMPARE(BundledSampleSite::Locate(root / "usr" / "bin"), std::filesystem::path());
    }
};

QTEST_GUILESS_MAIN(BundledSampleSiteTest)
#include "BundledSampleSiteTest.moc"
