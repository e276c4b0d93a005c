#pragma once

#include <QObject>
#include <functional>

class QWebEngineDownloadRequest;
class QWebEnginePage;

namespace sorenta {

// Saves what a page of the view asks to download (a programme's reservation file, say) into the
// download folder, never opening or running it, and tells the user where it went.
class DownloadSaver final : public QObject {
    Q_OBJECT

public:
    // downloadFolder is read at each download.
    DownloadSaver(QWebEnginePage* page, std::function<QString()> downloadFolder, QObject* parent);

signals:
    // A Japanese message for the user: where the file was saved, or that it could not be.
    void finished(const QString& message);

private:
    void Save(QWebEngineDownloadRequest* download);

    QWebEnginePage* page_;
    std::function<QString()> downloadFolder_;
};

}  // namespace sorenta
