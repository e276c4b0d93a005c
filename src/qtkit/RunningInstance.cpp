#include "qtkit/RunningInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSysInfo>
#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sorenta {

namespace {

constexpr int kWakeTimeoutMs = 3000;

// A folder that only this user can enter: ours, a real folder (no link), no rights for others.
bool IsPrivateFolder(const QString& path)
{
    struct stat status {};
    const QByteArray native = QFile::encodeName(path);
    return ::lstat(native.constData(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid()
        && (status.st_mode & 077) == 0;
}

// True when the other end of a connected local socket runs as this user.
bool PeerIsThisUser(qintptr descriptor)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return descriptor >= 0 && ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0
        && peer.uid == ::geteuid();
}

// The name a process runs under, as the system lists it; empty when it is not known.
QString ProcessName(qint64 pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
}

}  // namespace

QString RunningInstance::RuntimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && IsPrivateFolder(runtime))
        return QDir::cleanPath(runtime);
    const QString own = QDir::tempPath() + QStringLiteral("/getsorenta-%1").arg(::geteuid());
    const QByteArray native = QFile::encodeName(own);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    // A folder of that name that someone else made, or that others may enter, is not used.
    return IsPrivateFolder(own) ? own : QString();
}

QString RunningInstance::SocketName(const std::filesystem::path& programFolder)
{
    const QString runtime = RuntimeFolder();
    if (runtime.isEmpty())
        return {};
    const QString folder = QDir::cleanPath(QFileInfo(QString::fromStdString(programFolder.string())).absoluteFilePath());
    const QByteArray digest = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return runtime + QStringLiteral("/GetSorenta-") + QString::fromLatin1(digest);
}

RunningInstance::RunningInstance(const std::filesystem::path& programFolder, QObject* parent)
    : QObject(parent),
      folder_(QString::fromStdString(programFolder.string())),
      name_(SocketName(programFolder)),
      lock_(QString::fromStdString((programFolder / "GetSorenta.lock").string()))
{
    lock_.setStaleLockTime(0);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            // Only the user who runs the program may wake it.
            const bool ours = PeerIsThisUser(socket->socketDescriptor());
            socket->disconnectFromServer();
            socket->deleteLater();
            if (ours)
                emit wakeRequested();
        }
    });
}

RunningInstance::~RunningInstance() { Release(); }

bool RunningInstance::Claim()
{
    if (!lock_.tryLock(0)) {
        if (lock_.error() != QLockFile::LockFailedError)
            return true;
        // A lock that names no process (empty, or not a lock of ours) is taken over unless a live
        // holder keeps it locked.
        qint64 pid = 0;
        QString host;
        QString application;
        if (lock_.getLockInfo(&pid, &host, &application) || !lock_.removeStaleLockFile() || !lock_.tryLock(0))
            return false;
    }
    if (!name_.isEmpty()) {
        // The lock says no other instance runs, so a socket left by one that ended abruptly is stale.
        QLocalServer::removeServer(name_);
        server_.listen(name_);  // without it the program runs all the same; later starts just end
    }
    return true;
}

bool RunningInstance::WakeRunning()
{
    if (name_.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(kWakeTimeoutMs))
        return false;
    const bool ours = PeerIsThisUser(socket.socketDescriptor());
    socket.abort();
    return ours;
}

QString RunningInstance::HolderMessage() const
{
    const QString lockFile = QDir::toNativeSeparators(lock_.fileName());
    const QString howToGoOn = QStringLiteral("そのプログラムを終了してから、もう一度起動してください。\r\n"
                                             "そのプログラムがもう動いていないときは、%1 を削除してから起動してください。")
                                  .arg(lockFile);
    qint64 pid = 0;
    QString host;
    QString application;
    if (!lock_.getLockInfo(&pid, &host, &application))
        return QStringLiteral("このフォルダ (%1) は別のプログラムが使用中です。\r\n").arg(folder_) + howToGoOn;
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return QStringLiteral("このフォルダ (%1) は、別のコンピューター %2 の %3 (プロセス番号 %4) が使用中です。\r\n")
                   .arg(folder_, host, application.isEmpty() ? QStringLiteral("プログラム") : application)
                   .arg(pid)
            + howToGoOn;
    const QString name = ProcessName(pid);
    return QStringLiteral("このフォルダ (%1) は、このコンピューターのプロセス %2%3 が使用中ですが、呼びかけに応えません"
                          "(別のフォルダか別のユーザーのGetSorentaかもしれません)。\r\n")
               .arg(folder_)
               .arg(pid)
               .arg(name.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(name))
        + howToGoOn;
}

void RunningInstance::Release()
{
    server_.close();
    lock_.unlock();
}

}  // namespace sorenta
