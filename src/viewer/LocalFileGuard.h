#pragma once

#include <QString>
#include <QWebEngineUrlRequestInterceptor>

namespace sorenta {

// Keeps what a page loads of local files (pictures, frames, style sheets, scripts) to the program
// folder, so that a stored page cannot show or read any other file of the user. The page shown
// itself is the view's to choose and is not held here.
class LocalFileGuard final : public QWebEngineUrlRequestInterceptor {
public:
    // An empty program folder lets no local file in.
    LocalFileGuard(QString programFolder, QObject* parent);

    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    QString programFolder_;
};

}  // namespace sorenta
