#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <filesystem>

namespace sorenta {

// One running program per program folder. The first start holds a lock file in the folder and
// listens on a local socket named after the folder, in the user's own runtime folder; a later start
// finds the lock held, asks the running one (a peer of the same user only) to come to the front, and
// ends without touching anything else. A lock whose process has ended on this host, or that names no
// process and is held by none, is taken over.
class RunningInstance final : public QObject {
    Q_OBJECT

public:
    explicit RunningInstance(const std::filesystem::path& programFolder, QObject* parent = nullptr);
    ~RunningInstance() override;

    // True unless another running instance holds the folder; this one then answers later starts.
    // A folder where no lock can be made (read-only) does not stop the start.
    bool Claim();
    // Asks the instance that holds the folder to come to the front; false when it cannot be reached
    // or the peer is not of this user.
    bool WakeRunning();
    // After a Claim that failed and a wake that did not reach anyone: which process holds the folder
    // (and on which computer), and how to go on.
    QString HolderMessage() const;
    // Lets a later start run (at the end of the program).
    void Release();

    // The socket's path for a program folder; empty when the user has no private folder for it.
    static QString SocketName(const std::filesystem::path& programFolder);
    // $XDG_RUNTIME_DIR when it is the user's own (mode 0700), else a folder of the user's own under
    // the temporary folder, made when missing; empty when neither is private to the user.
    static QString RuntimeFolder();

signals:
    // A later start asked this instance to come to the front.
    void wakeRequested();

private:
    QString folder_;
    QString name_;
    QLockFile lock_;
    QLocalServer server_;
};

}  // namespace sorenta
