/*
 * Takes the downloads of one page from the profile's signal, refuses or accepts each, and watches
 * the accepted ones until they end. Save checks permission, announced size and folder, picks a
 * free name, and then connects the size check, the deadline and the state changes to one shared
 * ending. Whichever of these comes first decides the message; the later ones find the download
 * already reported. running_ holds a path from the choice of the name until that ending.
 */
#include "viewer/DownloadSaver.h"

#include "text/DownloadName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <memory>
#include <unistd.h>

namespace sorenta {

namespace {

// The browser writes a download under its name with this ending until it is complete.
const QString kPartEnding = QStringLiteral(".download");

// The longest name in bytes that still leaves room for the part ending. pathconf gives -1 on
// failure or where there is no limit, and 255 is used then: 255 less the 9 characters of
// ".download" leaves 246. The ending is ASCII, so its characters and bytes are equal in number.
std::size_t NameLimit(const QString& folder)
{
    const long limit = pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    const std::size_t bytes = limit > 0 ? static_cast<std::size_t>(limit) : 255;
    return bytes - static_cast<std::size_t>(kPartEnding.size());
}

// exists() follows a link and is false for one whose target is gone, so links are asked about
// separately. A part file alone also holds the name.
bool Taken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink() || QFileInfo::exists(path + kPartEnding);
}

// Decides only the wording of the success message. Either the MIME type or the name's ending is
// enough.
bool IsReservationFile(const QWebEngineDownloadRequest& download)
{
    const QString name = download.downloadFileName().toLower();
    return download.mimeType().startsWith(QLatin1String("application/x-tv-program"), Qt::CaseInsensitive)
        || name.endsWith(QLatin1String(".tvpi")) || name.endsWith(QLatin1String(".tvpid"));
}

// Rounded to whole megabytes of 1024 * 1024 bytes: 4194304 gives "4", and 5500000 (about 5.2)
// gives "5".
QString Megabytes(qint64 bytes) { return QString::number(static_cast<double>(bytes) / (1024 * 1024), 'f', 0); }

QString FailureText(QWebEngineDownloadRequest::DownloadInterruptReason reason)
{
    using R = QWebEngineDownloadRequest;
    switch (reason) {
    case R::FileNoSpace:
        return QStringLiteral("ダウンロードフォルダのディスクに空きがないため、ファイルを保存できませんでした。");
    case R::FileAccessDenied:
    case R::FileVirusInfected:
    case R::FileBlocked:
    case R::FileSecurityCheckFailed:
        return QStringLiteral("ダウンロードフォルダに書き込めないため、ファイルを保存できませんでした。");
    case R::FileNameTooLong:
    case R::FileTooLarge:
    case R::FileFailed:
    case R::FileTransientError:
    case R::FileTooShort:
    case R::FileHashMismatch:
        return QStringLiteral("ファイルを書き込めなかったため、保存できませんでした。");
    case R::NetworkFailed:
    case R::NetworkTimeout:
    case R::NetworkDisconnected:
    case R::NetworkServerDown:
    case R::NetworkInvalidRequest:
        return QStringLiteral("サイトとの通信が途中で切れたため、ファイルを保存できませんでした。");
    case R::ServerFailed:
    case R::ServerBadContent:
    case R::ServerUnauthorized:
    case R::ServerCertProblem:
    case R::ServerForbidden:
    case R::ServerUnreachable:
        return QStringLiteral("サイトがファイルを最後まで送らなかったため、保存できませんでした。");
    default:
        return QStringLiteral("ファイルをダウンロードできませんでした。");
    }
}

}  // namespace

DownloadSaver::DownloadSaver(QWebEnginePage* page, std::function<QString()> downloadFolder, std::function<bool(const QUrl&)> allowed,
                             DownloadLimits limits, QObject* parent)
    : QObject(parent), page_(page), downloadFolder_(std::move(downloadFolder)), allowed_(std::move(allowed)), limits_(limits)
{
    connect(page->profile(), &QWebEngineProfile::downloadRequested, this, &DownloadSaver::Save);
}

QString DownloadSaver::FreeName(const QString& folder, const QString& offered) const
{
    const std::size_t limit = NameLimit(folder);
    const std::string name = DownloadFileName(offered.toStdString(), limit);
    QString candidate = QString::fromStdString(name);
    const QDir dir(folder);
    // Looking at the disk is not enough, since a download just accepted may have no file yet;
    // running_ covers that time. Each number is applied to the first name, not to the last
    // candidate, so numbers do not pile up.
    for (int number = 1; Taken(dir.filePath(candidate)) || running_.contains(dir.filePath(candidate)); ++number)
        candidate = QString::fromStdString(NumberedFileName(name, number, limit));
    return candidate;
}

void DownloadSaver::Save(QWebEngineDownloadRequest* download)
{
    // The profile is shared by every view of the process; each saver answers for its own page.
    if (download->page() != page_)
        return;
    // Nothing that a page starts on its own is saved, nor said.
    if (!allowed_ || !allowed_(download->url())) {
        download->cancel();
        return;
    }
    const QString address = download->url().toString();
    // The total is -1 while the size is unknown, which passes here; checkSize below catches such a
    // download as it grows.
    if (download->totalBytes() > limits_.maxBytes) {
        download->cancel();
        emit finished(QStringLiteral("ファイルが大きすぎるため保存しませんでした（%1 MB、保存するのは %2 MB まで）。\r\n")
                          .arg(Megabytes(download->totalBytes()), Megabytes(limits_.maxBytes))
                      + address);
        return;
    }
    const QString folder = downloadFolder_ ? downloadFolder_() : QString();
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        download->cancel();
        emit finished(QStringLiteral("ダウンロードフォルダを作れないため、ファイルを保存できませんでした。\r\n") + folder);
        return;
    }
    const QString name = FreeName(folder, download->suggestedFileName());
    const QString path = QDir(folder).filePath(name);
    // Folder and name can only be set before accept().
    download->setDownloadDirectory(folder);
    download->setDownloadFileName(name);
    running_.insert(path);

    // The one message of this download; a failure removes what was written.
    auto told = std::make_shared<bool>(false);
    // The lambda is copied into several connections, so the flag is shared through a pointer. It
    // is set before anything else happens because cancel() below changes the state, which can lead
    // back here; that second call then returns at once.
    auto end = [this, download, path, told](const QString& failure) {
        if (*told)
            return;
        *told = true;
        running_.remove(path);
        if (failure.isEmpty()) {
            emit finished((IsReservationFile(*download) ? QStringLiteral("録画予約ソフト用の予約ファイルを保存しました。\r\n")
                                                        : QStringLiteral("ファイルを保存しました。\r\n"))
                          + QDir::toNativeSeparators(path));
            return;
        }
        // A download that is still going is stopped before its files are removed, or it could go
        // on writing them.
        if (!download->isFinished())
            download->cancel();
        // Both names are removed because the failure may come before completion, when the part
        // file exists, or after it, when a complete file proves too large.
        QFile::remove(path + kPartEnding);
        QFile::remove(path);
        emit finished(failure + QStringLiteral("\r\n") + download->url().toString());
    };
    // The timer is a child of the download and is destroyed with it.
    auto* deadline = new QTimer(download);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, this, [end, limits = limits_] {
        end(QStringLiteral("ダウンロードが %1 秒で終わらなかったため、ファイルを保存しませんでした。").arg(limits.deadlineMs / 1000));
    });
    // Both counts are compared: the announced total can end a download early, and the received
    // bytes catch one whose total is unknown or too low. A file of exactly maxBytes passes.
    auto checkSize = [end, download, limits = limits_] {
        if (download->receivedBytes() > limits.maxBytes || download->totalBytes() > limits.maxBytes)
            end(QStringLiteral("ファイルが大きすぎるため保存しませんでした（保存するのは %1 MB まで）。").arg(Megabytes(limits.maxBytes)));
    };
    connect(download, &QWebEngineDownloadRequest::receivedBytesChanged, this, checkSize);
    connect(download, &QWebEngineDownloadRequest::totalBytesChanged, this, checkSize);
    // An interrupted download may wait to be resumed; here it ends.
    auto ended = [end, download, deadline, checkSize] {
        switch (download->state()) {
        case QWebEngineDownloadRequest::DownloadCompleted:
            deadline->stop();
            // The size is checked once more before success is told. If it is too large, this
            // reports the failure and removes the file, and the end() after it does nothing.
            checkSize();
            end(QString());
            break;
        case QWebEngineDownloadRequest::DownloadInterrupted:
            deadline->stop();
            end(FailureText(download->interruptReason()));
            break;
        case QWebEngineDownloadRequest::DownloadCancelled:
            deadline->stop();
            end(QStringLiteral("ダウンロードは中止されました。ファイルは保存していません。"));
            break;
        default:
            break;
        }
    };
    // Both signals lead to the same handler, which may therefore run twice for one ending; the
    // shared flag keeps it to one message.
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, ended);
    connect(download, &QWebEngineDownloadRequest::stateChanged, this, ended);
    // Accepted only now that the handlers are connected, so no change of state or size is missed.
    // The deadline counts from here.
    download->accept();
    deadline->start(limits_.deadlineMs);
}

}  // namespace sorenta
