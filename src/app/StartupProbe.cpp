/*
 * Checks for the probe's environment variable and, when asked, hooks the view's load signal so
 * that the first local page to load successfully prints one line and closes the window.
 */
#include "app/StartupProbe.h"

#include <QTimer>
#include <cstdio>
#include <memory>

namespace sorenta {

bool StartupProbeRequested() { return qEnvironmentVariableIsSet(kStartupProbeSwitch); }

void ReportFirstStoredPageThenClose(QWebEngineView& view, QWidget& window)
{
    // Shared, because the lambda outlives this function and later loads must see that the report
    // was made.
    auto reported = std::make_shared<bool>(false);
    QObject::connect(&view, &QWebEngineView::loadFinished, &window, [&view, &window, reported](bool ok) {
        if (!ok || *reported || !view.url().isLocalFile())
            return;
        *reported = true;
        std::puts("first stored page loaded");
        // Output to a pipe is buffered, so without the flush the line would arrive late.
        std::fflush(stdout);
        // Closes from the event loop, after the loadFinished handler has returned.
        QTimer::singleShot(0, &window, &QWidget::close);
    });
}

}  // namespace sorenta
