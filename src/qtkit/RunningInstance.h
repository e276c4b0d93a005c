#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <filesystem>

namespace sorenta {

// One running program per program folder. The first start holds a lock file in the folder and
// listens on a local socket named after the folder; a later start finds the lock held, asks the
// running one to come to the front, and ends without touching anything else.
class RunningInstance final : public QObject {
    Q_OBJECT

public:
    explicit RunningInstance(const std::filesystem::path& programFolder, QObject* parent = nullptr);
    ~RunningInstance() override;

    // True unless another running instance holds the folder; this one then answers later starts.
    // A folder where no lock can be made (read-only) does not stop the start.
    bool Claim();
    // Asks the instance that holds the folder to come to the front; false when it cannot be reached.
    bool WakeRunning();
    // Lets a later start run (at the end of the program).
    void Release();

    // The socket's name for a program folder.
    static QString SocketName(const std::filesystem::path& programFolder);

signals:
    // A later start asked this instance to come to the front.
    void wakeRequested();

private:
    QString name_;
    QLockFile lock_;
    QLocalServer server_;
};

}  // namespace sorenta
