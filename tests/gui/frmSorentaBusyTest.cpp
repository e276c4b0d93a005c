// Busy mode, the import run with its stop click, the survey and the store transfer buttons.
#include "support/ViewerFixture.h"

#include "model/SettingsKeys.h"

#include <QSignalSpy>
#include <QtTest>

using namespace sorenta;

namespace {

// An upper limit for the waits, not a delay: they return as soon as the condition holds, so a high
// value costs time only when a test fails.
constexpr int kGenerousMs = 20000;

// The controls of busy mode, in their order.
QStringList BusyControlNames()
{
    // The order counts, because EnabledOf keeps it and the tests compare whole lists. The list
    // comes to 62 names; a control added to busy mode has to be added here at its place.
    QStringList names{"List2", "Command1", "Command2", "Command3", "Command4"};
    for (int i = 0; i < 13; ++i)
        names << QStringLiteral("Command5_%1").arg(i);
    for (int i = 0; i < 24; ++i)
        names << QStringLiteral("Command6_%1").arg(i);
    names << "Command7" << "Command8" << "Command9" << "Command12";
    for (int i = 0; i < 4; ++i)
        names << QStringLiteral("Command13_%1").arg(i);
    names << "Command14" << "Command18";
    for (int i = 0; i < 4; ++i)
        names << QStringLiteral("Command20_%1").arg(i);
    names << "Command19";
    for (int i = 0; i < 5; ++i)
        names << QStringLiteral("Command24_%1").arg(i);
    return names;
}

// Returns those of the names whose widget is enabled, in the order given. A name that finds no
// widget is reported as "missing ..." so that a renamed control fails the comparison instead of
// passing as a disabled one.
QStringList EnabledOf(const ViewerFixture& viewer, const QStringList& names)
{
    QStringList enabled;
    for (const QString& name : names) {
        auto* widget = viewer.Find<QWidget>(name);
        if (widget == nullptr)
            enabled << "missing " + name;
        else if (widget->isEnabled())
            enabled << name;
    }
    return enabled;
}

}  // namespace

// Tests the main window against the fixture's scripted work, which keeps a run or survey open
// until Release() is called. This gives the tests a stable moment to look at the busy window. The
// usual order is to set the script, click, check the busy state, release, wait for the ending
// signal and check the idle state.
class frmSorentaBusyTest : public QObject {
    Q_OBJECT

private slots:
    // With nothing running, entering and leaving busy mode are called directly. The page text and
    // the browser stay usable throughout.
    void busyModeDisablesExactlyItsList()
    {
        ViewerFixture viewer({{2003, 11, 13}, 20, 0});
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        viewer.StorePage(8, {2003, 11, 13});
        frmSorenta& window = viewer.Start();
        window.EnterBusyMode();
        QCOMPARE(EnabledOf(viewer, BusyControlNames()), QStringList());
        QVERIFY(viewer.Find<QTextEdit>("Text1")->isEnabled());
        QVERIFY(viewer.browser->isEnabled());

        window.LeaveBusyMode();
        QStringList expected = BusyControlNames();
        // Leaving does not simply enable the whole list: a day button comes back only if its page
        // is stored. Button 1 stands for the 13th, the one page stored here, so the other twelve
        // stay disabled.
        for (int i = 0; i < 13; ++i) {
            if (i != 1)
                expected.removeAll(QStringLiteral("Command5_%1").arg(i));
        }
        QCOMPARE(EnabledOf(viewer, BusyControlNames()), expected);
    }

    void importWithoutRegionRefuses()
    {
        ViewerFixture viewer;
        viewer.Start();
        // Whatever starting the window may have shown is dropped, so the comparison sees the
        // message of the click alone.
        viewer.boxes.shown.clear();
        viewer.Button("Command1")->click();
        QCOMPARE(viewer.boxes.shown, QStringList{"まず地域を指定してください"});
        QVERIFY(viewer.work.ImportedRegions().empty());
        QCOMPARE(viewer.Button("Command1")->text(), QString("取込む"));
    }

    // Follows one run from click to end. The click returns while the run is still open, so the
    // checks up to Release() see the window in mid-run.
    void importRunGoesThroughItsStates()
    {
        ViewerFixture viewer({{2003, 11, 13}, 20, 0});
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        frmSorenta& window = viewer.Start();
        QSignalSpy ended(&window, &frmSorenta::importRunEnded);
        auto* label5 = viewer.Find<QLabel>("Label5");
        auto* text1 = viewer.Find<QTextEdit>("Text1");

        viewer.Button("Command1")->click();
        QCOMPARE(viewer.Button("Command1")->text(), QString("中止"));
        QVERIFY(viewer.Find<QLabel>("Label3")->isVisible());
        QVERIFY(label5->isVisible());
        QVERIFY(!text1->isVisible());
        // Command1 stays enabled because it is the stop button for as long as the run lasts.
        QCOMPARE(EnabledOf(viewer, BusyControlNames()), QStringList{"Command1"});
        QTRY_COMPARE_WITH_TIMEOUT(label5->text(), QString("08 東京 11/13"), kGenerousMs);
        // The window keeps working while the run waits.
        viewer.browser->location = "http://www.example.test/";
        QVERIFY(window.isEnabled());

        // A page stored by the run shows on the day buttons at its end.
        viewer.StorePage(8, {2003, 11, 14});
        viewer.work.Release();
        // QSignalSpy::wait() succeeds only for a signal that arrives while it is waiting. Nothing
        // between Release() and this call may process events, or the signal could be over before
        // the wait begins.
        QVERIFY(ended.wait(kGenerousMs));
        QCOMPARE(viewer.work.ImportedRegions(), std::vector<RegionIndex>{8});
        QCOMPARE(viewer.Button("Command1")->text(), QString("取込む"));
        QVERIFY(!viewer.Find<QLabel>("Label3")->isVisible());
        QVERIFY(!label5->isVisible());
        QVERIFY(text1->isVisible());
        QVERIFY(viewer.Button("Command5_2")->isEnabled());
        QVERIFY(!viewer.Button("Command5_3")->isEnabled());
        QVERIFY(viewer.Button("Command14")->isEnabled());
        QCOMPARE(viewer.browser->LastAddress(),
                 QString::fromStdString(viewer.PagePath(8, {2003, 11, 13})) + "#L19");
        QCOMPARE(viewer.AddressBox(), viewer.browser->LastAddress());
        QVERIFY(viewer.boxes.shown.size() == 0);
    }

    // A stop is a request, not an end: the window shows its stopping state from the click until
    // the work has really returned. A new run must not start in between.
    void stopClickAndClicksWhileStopping()
    {
        ViewerFixture viewer({{2003, 11, 13}, 20, 0});
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        frmSorenta& window = viewer.Start();
        QSignalSpy ended(&window, &frmSorenta::importRunEnded);

        viewer.Button("Command1")->click();
        // Waits for the last progress report before stopping, so that no late report is due that
        // could compete with the stopping text.
        QTRY_COMPARE_WITH_TIMEOUT(viewer.LabelText("Label3"), QString("取込み中 3/54日 栃木"), kGenerousMs);
        viewer.Button("Command1")->click();  // stop
        QCOMPARE(viewer.work.StopRequests(), 1);
        // Until the run has really ended the window says that it stops, and the button is not
        // "取込む" again.
        QCOMPARE(viewer.Button("Command1")->text(), QString("中止"));
        QVERIFY(!viewer.Button("Command1")->isEnabled());
        QCOMPARE(viewer.LabelText("Label3"), QString("中止しています"));
        QCOMPARE(window.windowTitle(), QString("GetSorenta - 中止しています"));
        QVERIFY(viewer.Find<QTextEdit>("Text1")->isVisible());
        QVERIFY(!viewer.Find<QLabel>("Label5")->isVisible());
        QVERIFY(viewer.Find<QLabel>("Label3")->isVisible());
        QVERIFY(!viewer.Button("Command14")->isEnabled());
        QCOMPARE(viewer.AddressBox(), viewer.browser->location);

        // Until the run has ended, further clicks start nothing and stop nothing.
        viewer.Button("Command1")->click();
        viewer.Button("Command1")->click();
        QCOMPARE(viewer.work.StopRequests(), 1);
        QCOMPARE(ended.count(), 0);

        viewer.work.Release();
        QVERIFY(ended.wait(kGenerousMs));
        QCOMPARE(viewer.work.ImportedRegions().size(), std::size_t{1});
        QVERIFY(!viewer.Find<QLabel>("Label3")->isVisible());
        QVERIFY(viewer.Button("Command14")->isEnabled());
        QCOMPARE(viewer.Button("Command1")->text(), QString("取込む"));
        QVERIFY(viewer.Button("Command1")->isEnabled());

        // Idle again: the next click starts a new run.
        viewer.Button("Command1")->click();
        QCOMPARE(viewer.Button("Command1")->text(), QString("中止"));
        // ImportedRegions adds up over the runs of a fixture, so the second run makes it 2. The
        // run has to be seen there before it is released.
        QTRY_COMPARE_WITH_TIMEOUT(viewer.work.ImportedRegions().size(), std::size_t{2}, kGenerousMs);
        viewer.work.Release();
        QVERIFY(ended.wait(kGenerousMs));
    }

    // A completed and a stopped run both leave their outcome and page count in the title. A failed
    // one goes back to the plain title, since its message box does the telling.
    void runShowsHowFarItHasComeAndHowItEnded_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("endTitle");
        QTest::newRow("completed") << false << QString() << QString("GetSorenta - 取込み完了 (2ページ)");
        QTest::newRow("stopped") << true << QString() << QString("GetSorenta - 取込み中止 (2ページ)");
        QTest::newRow("failed") << false << QString("通信状態に問題がある可能性があります。") << QString("GetSorenta");
    }
    void runShowsHowFarItHasComeAndHowItEnded()
    {
        QFETCH(bool, stop);
        QFETCH(QString, failure);
        QFETCH(QString, endTitle);
        ViewerFixture viewer({{2003, 11, 13}, 20, 0});
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        frmSorenta& window = viewer.Start();
        QSignalSpy ended(&window, &frmSorenta::importRunEnded);
        // Has to be set before the click that starts the run. An empty text stands for a run
        // without failure, which is how the first two rows use it.
        viewer.work.failure = failure.toStdString();
        auto* banner = viewer.Find<QLabel>("Label3");

        viewer.Button("Command1")->click();
        // The last report of the run: 3 of its 54 days done, at 栃木.
        QTRY_COMPARE_WITH_TIMEOUT(banner->text(), QString("取込み中 3/54日 栃木"), kGenerousMs);
        QCOMPARE(window.windowTitle(), QString("GetSorenta - 取込み中 3/54日 栃木"));
        QVERIFY(banner->width() >= banner->sizeHint().width());
        // The banner stands at the foot of the page, clear of the channel heading at the page's top.
        const QRect page = viewer.browser->geometry();
        QVERIFY2(banner->geometry().top() >= page.top() + page.height() / 2, qPrintable(QString::number(banner->y())));
        // The page area may reach further down than the window, so the banner has to stay within
        // whichever ends first.
        QVERIFY(banner->geometry().bottom() <= std::min(page.bottom(), window.rect().bottom()));
        QCOMPARE(banner->x(), page.x());
        if (stop)
            viewer.Button("Command1")->click();
        viewer.work.Release();
        QVERIFY(ended.wait(kGenerousMs));
        QCOMPARE(window.windowTitle(), endTitle);
        // Stopping is the user's own wish and brings up no box; only the failed row expects one.
        QCOMPARE(viewer.boxes.shown.size(), failure.isEmpty() ? 0 : 1);

        // The next command puts the plain title back.
        viewer.Button("Command6_3")->click();
        QCOMPARE(window.windowTitle(), QString("GetSorenta"));

        // A new run starts from nothing.
        viewer.work.progressSteps = {};
        viewer.Button("Command1")->click();
        QCOMPARE(banner->text(), QString());
        viewer.work.Release();
        QVERIFY(ended.wait(kGenerousMs));
    }

    // The failure is known to the script from the start, but the box must wait for the end of the
    // run and appear once.
    void failedRunIsReportedOnceAtItsEnd()
    {
        ViewerFixture viewer;
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        frmSorenta& window = viewer.Start();
        QSignalSpy ended(&window, &frmSorenta::importRunEnded);
        viewer.work.failure = "通信状態に問題がある可能性があります。";
        viewer.Button("Command1")->click();
        QVERIFY(viewer.boxes.shown.isEmpty());
        viewer.work.Release();
        QVERIFY(ended.wait(kGenerousMs));
        QCOMPARE(viewer.boxes.shown, QStringList{"通信状態に問題がある可能性があります。"});
        QCOMPARE(viewer.Button("Command1")->text(), QString("取込む"));
    }

    // The first close() is refused, which is why it returns false, and turns into a stop request.
    // The window closes by itself when the run has ended.
    void closingDuringARunStopsItAndClosesAtItsEnd()
    {
        ViewerFixture viewer;
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        frmSorenta& window = viewer.Start();
        QSignalSpy ended(&window, &frmSorenta::importRunEnded);
        viewer.Button("Command1")->click();
        QVERIFY(!window.close());
        QVERIFY(window.isVisible());
        QCOMPARE(viewer.work.StopRequests(), 1);
        // The region written above has already created the file, so the second half decides: the
        // window state must not have been saved by the refused close.
        QVERIFY(!std::filesystem::exists(viewer.settings.Path()) || viewer.settings.ReadIniString("Past", "windowstate", "") == "");

        viewer.work.Release();
        QVERIFY(ended.wait(kGenerousMs));
        // The window may close a moment after the signal, so this waits for it instead of checking
        // once.
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), kGenerousMs);
        QCOMPARE(viewer.settings.ReadIniString("Past", "place", ""), std::string("8"));
    }

    void surveyReportsInTheAddressBox()
    {
        ViewerFixture viewer;
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        frmSorenta& window = viewer.Start();
        QSignalSpy ended(&window, &frmSorenta::surveyEnded);
        // The first value tells whether the survey failed, the second is the text to show. The
        // text comes with CR LF line ends and appears in the address box with plain LF.
        viewer.work.surveyOutcome = {false, "2003/11/12から\r\n2003/11/21まであります"};
        viewer.Button("Command4")->click();
        // Unlike an import, a survey leaves Command1 disabled as well, so nothing in the list is
        // enabled while it runs.
        QCOMPARE(EnabledOf(viewer, BusyControlNames()), QStringList());
        QTRY_COMPARE_WITH_TIMEOUT(viewer.AddressBox(), QString("2003/11/13を調査中"), kGenerousMs);
        viewer.work.Release();
        QVERIFY(ended.wait(kGenerousMs));
        QCOMPARE(viewer.work.surveyedRegions, std::vector<RegionIndex>{8});
        QCOMPARE(viewer.AddressBox(), QString("2003/11/12から\n2003/11/21まであります"));
        QVERIFY(viewer.Button("Command4")->isEnabled());
        QVERIFY(viewer.boxes.shown.isEmpty());
    }

    // With the failure flag set, the text goes to a message box and the address box returns to the
    // browser's location instead of keeping the progress text.
    void failedSurveyShowsTheMessage()
    {
        ViewerFixture viewer;
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        frmSorenta& window = viewer.Start();
        QSignalSpy ended(&window, &frmSorenta::surveyEnded);
        viewer.work.surveyOutcome = {true, "通信状態に問題がある可能性があります。"};
        viewer.Button("Command4")->click();
        viewer.work.Release();
        QVERIFY(ended.wait(kGenerousMs));
        QCOMPARE(viewer.boxes.shown, QStringList{"通信状態に問題がある可能性があります。"});
        QCOMPARE(viewer.AddressBox(), viewer.browser->location);
    }

    // Export and import are expected to treat the window alike, so one scripted transfer serves
    // both rows and only the recorded call differs.
    void transferButtonsRunInBusyModeAndEndAtThePresentHour_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("call");
        QTest::newRow("export") << "Command7" << "Export";
        QTest::newRow("import") << "Command8" << "Import";
    }
    void transferButtonsRunInBusyModeAndEndAtThePresentHour()
    {
        QFETCH(QString, button);
        QFETCH(QString, call);
        ViewerFixture viewer({{2003, 11, 13}, 20, 0});
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        WriteSetting(viewer.settings, SettingKey::SaveDir, "/old");
        frmSorenta& window = viewer.Start();
        viewer.dialogs.chosenFolder = "/media/usb";
        bool ranOffTheUiThread = false;
        // A placeholder that the transfer must overwrite. Without it a transfer that was never
        // called would leave an empty list, which is just what the busy check expects.
        QStringList enabledDuring{"not run"};
        // Captures locals by reference, which holds because the transfer finishes within the
        // click: the checks follow it directly, with no wait. It goes through the folder choice,
        // work off the UI thread, a newly stored page and the closing message.
        auto transfer = [&](RememberedFolders& folders, MediaTransferUi& ui) {
            enabledDuring = EnabledOf(viewer, BusyControlNames());
            folders.savedir = ui.ChooseFolder("保存先", folders.savedir);
            ui.RunWork([&] { ranOffTheUiThread = QThread::currentThread() != window.thread(); });
            viewer.StorePage(8, {2003, 11, 14});
            ui.ShowMessage("終了しました");
        };
        viewer.transfer.onExport = transfer;
        viewer.transfer.onImport = transfer;
        viewer.browser->location = "elsewhere";

        viewer.Button(button)->click();
        QCOMPARE(viewer.transfer.calls, QStringList{call});
        QCOMPARE(enabledDuring, QStringList());
        QVERIFY(ranOffTheUiThread);
        QCOMPARE(viewer.dialogs.opened, QStringList{"ChooseFolder:保存先"});
        QCOMPARE(viewer.boxes.shown, QStringList{"終了しました"});
        // The chosen folder replaces the stored one in the window's memory first; closing the
        // window then writes it to the settings.
        QCOMPARE(window.RememberedFolders().savedir, std::string("/media/usb"));
        QVERIFY(viewer.Button("Command5_2")->isEnabled());
        QVERIFY(viewer.Button("Command1")->isEnabled());
        QCOMPARE(viewer.browser->LastAddress(),
                 QString::fromStdString(viewer.PagePath(8, {2003, 11, 13})) + "#L19");
        QCOMPARE(viewer.AddressBox(), viewer.browser->LastAddress());
        window.close();
        QCOMPARE(viewer.settings.ReadIniString("Past", "savedir", ""), std::string("/media/usb"));
    }

    void storeGoesToMediaAndBackThroughTheButtons_data()
    {
        QTest::addColumn<QString>("check6");
        QTest::newRow("plain folders") << "0";
        QTest::newRow("archives") << "1";
    }
    // Sends a store from one program folder to another through the real buttons. The windows are
    // built by hand with no transfer in their context, so no scripted one stands in and files are
    // really written. Source and target share nothing but the media folder, so what turns up in
    // the target must have travelled through it.
    void storeGoesToMediaAndBackThroughTheButtons()
    {
        QFETCH(QString, check6);
        TempFolder media;
        ViewerFixture source({{2003, 11, 13}, 20, 0});
        WriteSetting(source.settings, SettingKey::ChosenRegion, "8");
        WriteSetting(source.settings, SettingKey::CompressTransfer, check6.toStdString());
        source.StorePage(8, {2003, 11, 14});
        WriteFileBytes(source.folder / "image" / "logo.gif", "GIF89a");
        FakeBrowser* browser = new FakeBrowser;
        frmSorenta window(ViewerContext{source.folder.path(), source.settings, source.clock, source.boxes, browser,
                                        source.dialogs, source.work});
        QVERIFY(window.Load());
        window.ShowLoaded();
        source.dialogs.chosenFolder = media.path().string();
        window.findChild<QPushButton*>("Command7")->click();
        QCOMPARE(source.boxes.shown.size(), 1);
        QVERIFY2(source.boxes.shown.first().contains("に書き出しました"), qPrintable(source.boxes.shown.first()));
        // Archives and plain folders remember their target separately, under savelzhdir and
        // savedir, so check6 decides which of them must hold the chosen folder.
        const bool archived = check6 == "1";
        QCOMPARE(archived ? window.RememberedFolders().savelzhdir : window.RememberedFolders().savedir,
                 media.path().string());

        ViewerFixture target({{2003, 11, 13}, 20, 0});
        WriteSetting(target.settings, SettingKey::ChosenRegion, "8");
        WriteSetting(target.settings, SettingKey::CompressTransfer, check6.toStdString());
        FakeBrowser* targetBrowser = new FakeBrowser;
        frmSorenta targetWindow(ViewerContext{target.folder.path(), target.settings, target.clock, target.boxes,
                                              targetBrowser, target.dialogs, target.work});
        QVERIFY(targetWindow.Load());
        targetWindow.ShowLoaded();
        // Shows that the page of the 14th is not there yet, so the same button being enabled after
        // the import is the import's doing.
        QVERIFY(!targetWindow.findChild<QPushButton*>("Command5_2")->isEnabled());
        // The export was given the media folder itself, but the import has to be pointed at the
        // Lumadata folder inside it.
        target.dialogs.chosenFolder = (media.path() / "Lumadata").string();
        targetWindow.findChild<QPushButton*>("Command8")->click();
        QVERIFY(!target.boxes.shown.isEmpty());
        QCOMPARE(ReadFileBytes(target.folder / "image" / "logo.gif"), std::string("GIF89a"));
        QVERIFY(std::filesystem::exists(target.PagePath(8, {2003, 11, 14})));
        QVERIFY(targetWindow.findChild<QPushButton*>("Command5_2")->isEnabled());
        QVERIFY(targetWindow.findChild<QPushButton*>("Command1")->isEnabled());
    }
};

// Defines a main() of its own, so this test and the one for the settings dialog have to be built
// as separate programs.
QTEST_MAIN(frmSorentaBusyTest)
#include "frmSorentaBusyTest.moc"
