// The program: the main window over the store of the program folder.
#include "app/StartupProbe.h"
#include "model/Clock.h"
#include "model/ProgramFolder.h"
#include "model/SettingsFile.h"
#include "model/SiteAddress.h"
#include "qtkit/JapaneseQt.h"
#include "qtkit/MessageBoxes.h"
#include "viewer/BundledSampleSite.h"
#include "viewer/ProgramDialogs.h"
#include "viewer/QtWebBrowser.h"
#include "viewer/SiteImportAndSurvey.h"
#include "viewer/NoticeWindow.h"
#include "viewer/frmSorenta.h"

#include <QApplication>
#include <QWebEngineProfile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[])
{
    using namespace sorenta;
    // Qt WebEngine writes a block about its graphics set-up at every start; QT_LOGGING_RULES can
    // still ask for it.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    // Chromium's sandbox refuses to run as root and ends the program with a line of its own.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("GetSorenta"));
    if (!UseJapaneseForQt(application))
        std::fputs("getsorenta: Qt's Japanese translations are missing (qt6-translations-l10n)\n", stderr);

    const std::filesystem::path programFolder = ProgramFolder();
    SettingsFile settings(SettingsFilePath(programFolder));
    BundledSampleSite sampleSite(settings, std::string(kDefaultSiteRoot), ExecutableFolder());
    const SystemClock clock;
    QtMessageBoxes boxes;
    ProgramDialogs dialogs(programFolder, settings, clock, boxes);
    SiteImportAndSurvey work(programFolder, settings, clock, [&sampleSite] { return sampleSite.HttpOptionsForRun(); });
    const auto listingsRoot = [&settings] { return QString::fromStdString(ListingsSiteRoot(settings)); };
    auto* browser = new QtWebBrowser({.homeAddress = listingsRoot,
                                      .programFolder = QString::fromStdString(programFolder.string()),
                                      .listingsRoot = listingsRoot,
                                      .downloadFolder = [] {
                                          const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
                                          return folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::HomeLocation) : folder;
                                      },
                                      .addressAsKnown = [&sampleSite](const QUrl& shown) { return sampleSite.AddressAsKnown(shown); }});
    // On the browser's profile (its page has an interceptor of its own), which outlives this function:
    // taken off again before the site goes.
    BundledSiteRedirect toBundledSite(sampleSite);
    struct Unhook {
        QWebEngineProfile* profile;
        ~Unhook() { profile->setUrlRequestInterceptor(nullptr); }
    } unhook{browser->page()->profile()};
    unhook.profile->setUrlRequestInterceptor(&toBundledSite);

    frmSorenta window(ViewerContext{programFolder, settings, clock, boxes, browser, dialogs, work});
    // A settings write that another writer kept waiting says who holds the settings, in the window.
    settings.OnLockKept([&boxes, &window](const std::string& text) {
        QMetaObject::invokeMethod(
            &window, [&boxes, &window, message = QString::fromStdString(text)] { boxes.Inform(&window, message); },
            Qt::AutoConnection);
    });
    if (!window.Load())
        return window.StartRefused() ? 1 : 0;  // another instance runs, or holds the folder
    QObject::connect(browser, &QtWebBrowser::userNotice, &window, [&window](const QString& text) { ShowNotice(&window, text); });
    if (StartupProbeRequested())
        ReportFirstStoredPageThenClose(*browser, window);
    window.ShowLoaded();
    return QApplication::exec();
}
