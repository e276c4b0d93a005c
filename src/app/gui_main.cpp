// The program: the main window over the store of the program folder.
#include "model/Clock.h"
#include "model/ProgramFolder.h"
#include "model/SettingsFile.h"
#include "model/SiteAddress.h"
#include "platform/gui/MessageBoxes.h"
#include "viewer/BundledSampleSite.h"
#include "viewer/MediaStoreTransfer.h"
#include "viewer/ProgramDialogs.h"
#include "viewer/QtWebBrowser.h"
#include "viewer/SiteListingWork.h"
#include "viewer/frmSorenta.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

int main(int argc, char* argv[])
{
    using namespace sorenta;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("GetSorenta"));

    const std::filesystem::path programFolder = ProgramFolder();
    const SettingsFile settings(SettingsFilePath(programFolder));
    const BundledSampleSite sampleSite(ListingsSiteRoot(settings), kDefaultSiteRoot, ExecutableFolder());
    const SystemClock clock;
    QtMessageBoxes boxes;
    ProgramDialogs dialogs(programFolder, settings, clock, boxes);
    SiteListingWork work(programFolder, settings, clock);
    MediaStoreTransfer transfer(programFolder, settings);
    auto* browser = new QtWebBrowser([&settings] { return QString::fromStdString(ListingsSiteRoot(settings)); });

    frmSorenta window(ViewerContext{programFolder, settings, clock, boxes, browser, dialogs, work, transfer});
    if (!window.Load())
        return 0;  // another instance runs
    if (qEnvironmentVariableIsSet("GETSORENTA_STARTUP_PROBE")) {
        // For bench/startup_bench.sh: report the first stored page shown, then end.
        QObject::connect(browser, &QWebEngineView::loadFinished, &window, [browser, &window](bool ok) {
            static bool reported = false;
            if (!ok || reported || !browser->url().isLocalFile())
                return;
            reported = true;
            std::puts("first stored page loaded");
            std::fflush(stdout);
            QTimer::singleShot(0, &window, &QWidget::close);
        });
    }
    window.ShowLoaded();
    return QApplication::exec();
}
