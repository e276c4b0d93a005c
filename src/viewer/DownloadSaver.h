#pragma once

#include <QObject>
#include <QSet>
#include <functional>

class QUrl;
class QWebEngineDownloadRequest;
class QWebEnginePage;

namespace sorenta {

// What a download may be.
struct DownloadLimits {
    // Reservation files are a few hundred bytes.
    qint64 maxBytes = 4 * 1024 * 1024;
    int deadlineMs = 120000;
};

// Saves what a page of the view asks to download (a programme's reservation file, say) into the
// download folder, never opening or running it, and tells the user once how it ended. Only a
// download that allowed() grants is saved; the others end unsaved and unsaid. A file that fails
// (too large, too slow, cut off, no space) leaves nothing behind.
class DownloadSaver final : public QObject {
    Q_OBJECT

public:
    // downloadFolder is read at each download.
    DownloadSaver(QWebEnginePage* page, std::function<QString()> downloadFolder, std::function<bool(const QUrl&)> allowed,
                  DownloadLimits limits, QObject* parent);

signals:
    // A Japanese message for the user: where the file was saved, or why it was not.
    void finished(const QString& message);

private:
    void Save(QWebEngineDownloadRequest* download);
    // A name of the folder that no file and no running download holds.
    QString FreeName(const QString& folder, const QString& offered) const;

    QWebEnginePage* page_;
    std::function<QString()> downloadFolder_;
    std::function<bool(const QUrl&)> allowed_;
    DownloadLimits limits_;
    // The paths of the downloads under way.
    QSet<QString> running_;
};

}  // namespace sorenta
