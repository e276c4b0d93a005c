#include "qtkit/RunningInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>

namespace sorenta {

namespace {

constexpr int kWakeTimeoutMs = 3000;

}  // namespace

QString RunningInstance::SocketName(const std::filesystem::path& programFolder)
{
    const QString folder = QDir::cleanPath(QFileInfo(QString::fromStdString(programFolder.string())).absoluteFilePath());
    const QByteArray digest = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    return QStringLiteral("GetSorenta-") + QString::fromLatin1(digest);
}

RunningInstance::RunningInstance(const std::filesystem::path& programFolder, QObject* parent)
    : QObject(parent),
      name_(SocketName(programFolder)),
      lock_(QString::fromStdString((programFolder / "GetSorenta.lock").string()))
{
    lock_.setStaleLockTime(0);
    // Only the user who runs the program may wake it.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            socket->disconnectFromServer();
            socket->deleteLater();
            emit wakeRequested();
        }
    });
}

RunningInstance::~RunningInstance() { Release(); }

bool RunningInstance::Claim()
{
    if (!lock_.tryLock(0) && lock_.error() == QLockFile::LockFailedError)
        return false;
    // The lock says no other instance runs, so a socket left by one that ended abruptly is stale.
    QLocalServer::removeServer(name_);
    server_.listen(name_);  // without it the program runs all the same; later starts just end
    return true;
}

bool RunningInstance::WakeRunning()
{
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(kWakeTimeoutMs))
        return false;
    socket.disconnectFromServer();
    return true;
}

void RunningInstance::Release()
{
    server_.close();
    lock_.unlock();
}

}  // namespace sorenta
