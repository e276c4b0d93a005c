#include "viewer/DownloadSaver.h"

#include <QDir>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace sorenta {

DownloadSaver::DownloadSaver(QWebEnginePage* page, std::function<QString()> downloadFolder, QObject* parent)
    : QObject(parent), page_(page), downloadFolder_(std::move(downloadFolder))
{
    connect(page->profile(), &QWebEngineProfile::downloadRequested, this, &DownloadSaver::Save);
}

void DownloadSaver::Save(QWebEngineDownloadRequest* download)
{
    // The profile is shared by every view of the process; each saver answers for its own page.
    if (download->page() != page_)
        return;
    const QString folder = downloadFolder_();
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        download->cancel();
        emit finished(QStringLiteral("ダウンロードフォルダを作れないため、ファイルを保存できませんでした。\r\n") + folder);
        return;
    }
    download->setDownloadDirectory(folder);
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, download] {
        const QString path = QDir(download->downloadDirectory()).filePath(download->downloadFileName());
        if (download->state() == QWebEngineDownloadRequest::DownloadCompleted)
            emit finished(QStringLiteral("ダウンロードしたファイルを保存しました。\r\n") + QDir::toNativeSeparators(path));
        else
            emit finished(QStringLiteral("ファイルをダウンロードできませんでした。\r\n") + download->url().toString());
    });
    download->accept();
}

}  // namespace sorenta
