/*
 * Checks that one program at a time holds a folder: a claim takes the lock file and opens a
 * socket, and a later start either wakes the holder through that socket or gets a message naming
 * it. Two RunningInstance objects on one folder play the first and the later start inside this
 * process. Other holders are played by lock files written by hand, a lock held on the open file,
 * and a forked child under another user. The runtime folder is replaced for each test, so the
 * sockets do not meet those of a program the user has running.
 */
#include "files/FileSystem.h"
#include "qtkit/RunningInstance.h"
#include "support/TempFolder.h"

#include <QCoreApplication>
#include <QLocalServer>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QtTest>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sorenta;

namespace {

constexpr int kGenerousMs = 60000;

// The user's runtime folder, for one test.
class RuntimeFolder {
public:
    // The mode is set with chmod, which the umask does not touch, so the folder has exactly the
    // bits a test asks for. The former value of the variable is kept for the destructor.
    explicit RuntimeFolder(mode_t mode = 0700)
    {
        ::chmod(folder_.path().c_str(), mode);
        previous_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(folder_.path().string()));
    }
    // Runs also when a failed check leaves the test early, so the next test does not inherit a
    // folder that is gone.
    ~RuntimeFolder() { qputenv("XDG_RUNTIME_DIR", previous_); }
    QString Path() const { return QString::fromStdString(folder_.path().string()); }

private:
    TempFolder folder_;
    QByteArray previous_;
};

// Gives the id of a process that has run and been waited for, so a lock naming it has no live
// holder. The id is read before the end, because QProcess reports 0 afterwards.
qint64 EndedProcessId()
{
    QProcess ended;
    ended.start(QStringLiteral("true"));
    if (!ended.waitForStarted(kGenerousMs))
        qFatal("cannot start true");
    const qint64 pid = ended.processId();
    ended.waitForFinished(kGenerousMs);
    return pid;
}

}  // namespace

class RunningInstanceTest : public QObject {
    Q_OBJECT

private slots:
    void theSocketLivesInTheUsersOwnRuntimeFolder()
    {
        RuntimeFolder runtime;
        TempFolder folder;
        QVERIFY(RunningInstance::SocketName(folder.path()).startsWith(runtime.Path() + QStringLiteral("/GetSorenta-")));
        RunningInstance first(folder.path());
        QVERIFY(first.Claim());
        QVERIFY(QFileInfo::exists(RunningInstance::SocketName(folder.path())));

        // A later start finds it and wakes it.
        QSignalSpy woken(&first, &RunningInstance::wakeRequested);
        RunningInstance second(folder.path());
        QVERIFY(!second.Claim());
        QVERIFY(second.WakeRunning());
        // The spy's wait counts only a signal that comes while it runs the event loop, which is
        // where `first` gets to report the request.
        QVERIFY(woken.wait(kGenerousMs));
        first.Release();
        // The object whose claim was refused can claim again once the holder has let go.
        QVERIFY(second.Claim());
    }

    void aRuntimeFolderOthersMayEnterIsNotUsed_data()
    {
        QTest::addColumn<bool>("set");
        QTest::addColumn<int>("mode");
        // The mode is a good one here, so the missing variable alone causes the fallback.
        QTest::newRow("unset") << false << 0700;
        QTest::newRow("open to all") << true << 0777;
        QTest::newRow("readable by the group") << true << 0750;
    }

    void aRuntimeFolderOthersMayEnterIsNotUsed()
    {
        QFETCH(bool, set);
        QFETCH(int, mode);
        RuntimeFolder runtime(static_cast<mode_t>(mode));
        if (!set)
            qunsetenv("XDG_RUNTIME_DIR");
        const QString folder = RunningInstance::RuntimeFolder();
        // The fallback carries the user's id in its name, so users sharing the temporary folder do
        // not meet in one place.
        QCOMPARE(folder, QDir::tempPath() + QStringLiteral("/getsorenta-%1").arg(::geteuid()));
        struct stat status {};
        // lstat looks at the entry itself, so a symbolic link to a private folder would not pass
        // for one.
        QVERIFY(::lstat(folder.toLocal8Bit().constData(), &status) == 0);
        QCOMPARE(status.st_mode & 0777, 0700u);
        QCOMPARE(status.st_uid, ::geteuid());
    }

    void aPeerOfAnotherUserIsNeitherWokenNorHeard()
    {
        // Only root can give up its identity for another user's, which the child does below.
        if (::geteuid() != 0)
            QSKIP("needs root to act as another user");
        RuntimeFolder runtime;
        TempFolder folder;
        const QByteArray path = RunningInstance::SocketName(folder.path()).toLocal8Bit();
        // Another user listens where the socket belongs (the runtime folder's owner let it in).
        int ready[2];
        // The child writes one byte once it listens, so the parent does not try the socket too
        // early. If the child exits first, its end closes and the read gives 0 bytes; for that the
        // parent must have closed its own writing end.
        QVERIFY(::pipe(ready) == 0);
        // The socket's folder is opened to the other user for the test, before that user tries to bind.
        ::chmod(runtime.Path().toLocal8Bit().constData(), 0777);
        const pid_t child = ::fork();
        if (child == 0) {
            // The group goes first: once the user id is changed, the right to change the group is
            // gone.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(1);
            const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            // The address was zeroed and one byte is left out of the copy, so the path stays
            // terminated.
            std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
            ::unlink(path.constData());
            if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(socket, 4) != 0)
                ::_exit(2);
            [[maybe_unused]] const ssize_t written = ::write(ready[1], "r", 1);
            // Keeps the socket open until the parent kills the child.
            while (true)
                ::pause();
        }
        char byte = 0;
        ::close(ready[1]);
        const bool listening = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        ::chmod(runtime.Path().toLocal8Bit().constData(), 0700);
        // The runtime folder is private again by now, so it is not turned down for its mode and
        // the refusal has to come from who is listening.
        RunningInstance second(folder.path());
        // The result is kept and the child ended before the checks, since a failing QVERIFY
        // returns at once and would leave the child running.
        const bool woke = second.WakeRunning();
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // Without a listener the wake would fail anyway and the next check would prove nothing.
        QVERIFY(listening);
        QVERIFY(!woke);
    }

    void locksThatNameNoLiveProcessAreTakenOver_data()
    {
        QTest::addColumn<QByteArray>("lock");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not a lock of ours") << QByteArray("hello\n");
        // A lock holds three lines: process id, program and host. Host and form are right here, so
        // only the ended process makes it free to take.
        QTest::newRow("an ended process") << QStringLiteral("%1\nGetSorenta\n%2\n")
                                                  .arg(EndedProcessId())
                                                  .arg(QSysInfo::machineHostName())
                                                  .toUtf8();
    }

    void locksThatNameNoLiveProcessAreTakenOver()
    {
        QFETCH(QByteArray, lock);
        RuntimeFolder runtime;
        TempFolder folder;
        WriteFileBytes(folder / "GetSorenta.lock", lock.toStdString());
        RunningInstance instance(folder.path());
        QVERIFY(instance.Claim());
        // The old content is replaced: the lock now begins with the id of this process.
        QVERIFY(ReadFileBytes(folder / "GetSorenta.lock").starts_with(std::to_string(QCoreApplication::applicationPid())));
    }

    void aLockHeldElsewhereIsNamedWithTheWayOn_data()
    {
        QTest::addColumn<QByteArray>("lock");
        QTest::addColumn<bool>("heldOpen");
        QTest::addColumn<QString>("named");
        const QString self = QCoreApplication::applicationFilePath();
        const qint64 pid = QCoreApplication::applicationPid();
        // The process id is a live one, but it belongs to another host's numbering, so it cannot
        // be looked up here and the lock has to stand.
        QTest::newRow("another computer") << QStringLiteral("%1\nGetSorenta\nother-host.example\n").arg(pid).toUtf8()
                                          << false << QStringLiteral("別のコンピューター other-host.example");
        // A live program of this host that does not answer for this folder (one of another folder).
        QTest::newRow("a live process here") << QStringLiteral("%1\n%2\n%3\n").arg(pid).arg(self, QSysInfo::machineHostName()).toUtf8()
                                             << false << QStringLiteral("プロセス %1").arg(pid);
        // An empty lock file is taken over in the test above; here the lock held on the open file
        // is what stops the claim.
        QTest::newRow("a lock being written") << QByteArray() << true << QStringLiteral("別のプログラムが使用中");
    }

    void aLockHeldElsewhereIsNamedWithTheWayOn()
    {
        QFETCH(QByteArray, lock);
        QFETCH(bool, heldOpen);
        QFETCH(QString, named);
        RuntimeFolder runtime;
        TempFolder folder;
        const std::filesystem::path lockFile = folder / "GetSorenta.lock";
        WriteFileBytes(lockFile, lock.toStdString());
        // flock belongs to the opening of the file, not to the process, so this lock also shuts
        // out an instance in the same process that opens the file itself.
        const int held = heldOpen ? ::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC) : -1;
        if (heldOpen)
            QVERIFY(held >= 0 && ::flock(held, LOCK_EX | LOCK_NB) == 0);
        RunningInstance instance(folder.path());
        const bool claimed = instance.Claim();
        const bool woke = claimed || instance.WakeRunning();
        // Claim, wake and message are gathered first and the file closed, so a failing check does
        // not leave it open and locked.
        const QString message = instance.HolderMessage();
        if (held >= 0)
            ::close(held);
        QVERIFY(!claimed);
        QVERIFY(!woke);
        QVERIFY2(message.contains(named), qPrintable(message));
        QVERIFY2(message.contains(QString::fromStdString(lockFile.string()) + QStringLiteral(" を削除")), qPrintable(message));
        // A refused claim must leave the holder's lock as it was, byte for byte.
        QCOMPARE(ReadFileBytes(lockFile), lock.toStdString());
    }
};

QTEST_GUILESS_MAIN(RunningInstanceTest)
#include "RunningInstanceTest.moc"
