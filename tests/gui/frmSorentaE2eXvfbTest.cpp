// End to end: the main window with the real browser view, the real import run and the sample site.
// A first start on an empty program folder, 東京 chosen, 取込む pressed; afterwards the offered days
// have their buttons and the browser shows the present hour. Leaves a screenshot in the build folder.
#ifndef Q_MOC_RUN  // moc cannot read <chrono>
#include "support/WebEngineTestSupport.h"
#include "support/SampleSite.h"
#endif
#include "model/ListingStore.h"
#include "model/SettingsKeys.h"
#include "model/SiteAddress.h"
#include "support/ChannelLogos.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/WaitUntil.h"
#include "support/TempFolder.h"
#include "viewer/ProgramDialogs.h"
#include "viewer/QtWebBrowser.h"
#include "viewer/SiteImportAndSurvey.h"
#include "viewer/frmSorenta.h"

#include <QDialog>
#include <QScreen>
#include <QListWidget>
#include <QTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QtTest>
#include <unistd.h>

using namespace sorenta;

namespace {

constexpr int kGenerousMs = 120000;

// Closes every modal dialog of the program as soon as it is up (the settings dialog of a first start).
class DialogCloser : public QObject {
public:
    DialogCloser()
    {
        connect(&timer_, &QTimer::timeout, this, [this] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                closed.append(dialog->objectName());
                dialog->reject();
            }
        });
        timer_.start(20);
    }
    QStringList closed;

private:
    QTimer timer_;
};

// True when at least one pixel in a hundred differs from the corner's colour: the page has been drawn.
bool HasDrawing(const QImage& image)
{
    const QRgb background = image.pixel(0, 0);
    qsizetype differing = 0;
    qsizetype sampled = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            ++sampled;
            differing += image.pixel(x, y) != background ? 1 : 0;
        }
    }
    return differing * 100 > sampled;
}

QVariant Evaluate(QtWebBrowser& browser, const QString& script) { return EvaluateInViewerWorld(browser, script, kGenerousMs); }

int ScrollTop(QtWebBrowser& browser)
{
    const QVariant top = Evaluate(browser, "window.scrollY");
    return top.isValid() ? top.toInt() : -1;
}

// The screen's own pixels (the view draws through the GPU path, which a widget grab misses), once
// the page has been drawn, into the build folder.
bool SaveScreenshot(QWidget& window, QtWebBrowser& browser, const char* name)
{
    const QString shot = QStringLiteral(GETSORENTA_BIN_DIR "/../") + QLatin1String(name);
    QImage image;
    const bool drawn = WaitUntil([&] {
        image = window.screen()->grabWindow(window.winId()).toImage();
        return !image.isNull() && HasDrawing(image.copy(browser.geometry()));
    }, kGenerousMs);
    if (!drawn || !image.save(shot))
        return false;
    qInfo("screenshot: %s", qPrintable(shot));
    return true;
}

}  // namespace

class frmSorentaEndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void firstStartChooseTokyoAndImport()
    {
        SampleSite site({"--today", "2003/11/13"});
        TempFolder folder;
        const SettingsFile settings(SettingsFilePath(folder.path()));
        WriteSetting(settings, SettingKey::ListingsSite, site.RootAddress());
        WriteSetting(settings, SettingKey::WeatherSite, site.RootAddress());
        WriteSetting(settings, SettingKey::WindowState, "0");
        WriteSetting(settings, SettingKey::WindowLeft, "0");
        WriteSetting(settings, SettingKey::WindowTop, "0");
        const FixedClock clock({{2003, 11, 13}, 20, 30});
        ScriptedMessageBoxes boxes;
        ProgramDialogs dialogs(folder.path(), settings, clock, boxes);
        SiteImportAndSurvey work(folder.path(), settings, clock);
        const auto listingsRoot = [&settings] { return QString::fromStdString(ListingsSiteRoot(settings)); };
        auto* browser = new QtWebBrowser({.homeAddress = listingsRoot,
                                          .programFolder = QString::fromStdString(folder.path().string()),
                                          .listingsRoot = listingsRoot,
                                          .downloadFolder = {}});

        DialogCloser closer;
        frmSorenta window(ViewerContext{folder.path(), settings, clock, boxes, browser, dialogs, work});
        QVERIFY(window.Load());
        QCOMPARE(closer.closed.size(), 1);  // the settings dialog of a first start
        window.ShowLoaded();
        window.resize(1400, 800);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(boxes.shown, QStringList{"初めに放送地域を指定してください"});

        window.findChild<QListWidget*>("List2")->setCurrentRow(7);
        QCOMPARE(window.ChosenRegion(), 8);

        QSignalSpy ended(&window, &frmSorenta::importRunEnded);
        QSignalSpy loaded(browser, &QWebEngineView::loadFinished);
        window.findChild<QPushButton*>("Command1")->click();
        QCOMPARE(window.findChild<QPushButton*>("Command1")->text(), QString("中止"));
        QVERIFY(ended.wait(kGenerousMs));
        QCOMPARE(boxes.shown.size(), 1);  // no failure message

        // The site offers yesterday .. today + 7: buttons 0..8 of 11/12 .. 11/24.
        for (int i = 0; i < 13; ++i) {
            auto* button = window.findChild<QPushButton*>(QStringLiteral("Command5_%1").arg(i));
            QVERIFY2(button->isEnabled() == (i <= 8), qPrintable(button->text()));
        }
        QVERIFY(std::filesystem::exists(HtmlFolder(folder.path()) / "0820031113.htm"));
        // The stored page itself (before the import, a notice stood under its address).
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty() && browser->LocationURL().endsWith("0820031113.htm#L19")
                                     && browser->url().isLocalFile() && browser->LocationName() != browser->LocationURL(),
                                 kGenerousMs);

        // At 20:00 the page stands at the row of hour 20 with the channel logos above it in view.
        QVERIFY(WaitUntil([&] { return ScrollTop(*browser) > 0; }, kGenerousMs));
        QVERIFY(WaitUntil([&] {
            const QVariantList logos = Evaluate(*browser, ChannelLogosInViewScript("L19")).toList();
            return logos.size() == 3 && logos[0].toInt() > 0 && logos[1].toInt() == logos[0].toInt() && logos[2].toBool();
        }, kGenerousMs));
        QVERIFY(SaveScreenshot(window, *browser, "frmSorenta_2000.png"));

        // Hour 21 of the same page.
        loaded.clear();
        window.findChild<QPushButton*>("Command6_16")->click();
        QTRY_VERIFY_WITH_TIMEOUT(browser->LocationURL().endsWith("#L20"), kGenerousMs);
        // Scrolled down to the row of 20 o'clock.
        QVERIFY(WaitUntil([&] { return ScrollTop(*browser) > 0; }, kGenerousMs));

        QVERIFY(SaveScreenshot(window, *browser, "frmSorenta_e2e.png"));

        // The survey names the first and the last day the site offers.
        QSignalSpy surveyed(&window, &frmSorenta::surveyEnded);
        window.findChild<QPushButton*>("Command4")->click();
        QVERIFY(surveyed.wait(kGenerousMs));
        QCOMPARE(window.findChild<QTextEdit*>("Text1")->toPlainText(),
                 QString("2003/11/12から\n2003/11/20まであります"));
        QCOMPARE(boxes.shown.size(), 1);
        window.close();
    }
};

int main(int argc, char* argv[]) { return RunWebEngineTest<frmSorentaEndToEndTest>(argc, argv); }

#include "frmSorentaE2eXvfbTest.moc"
