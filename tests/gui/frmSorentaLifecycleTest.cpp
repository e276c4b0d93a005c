// The main window's start, activation, resize and exit, with a fake browser and a fixed clock.
#include "support/ViewerFixture.h"

#include "model/SettingsKeys.h"
#include "qtkit/Twips.h"

#include <QProcess>
#include <QScrollBar>
#include <QTextBlock>
#include <QSysInfo>
#include <QtTest>

using namespace sorenta;

namespace {

// The text a window without a chosen region puts into its message box; the first test expects it
// once after the start and a second time after the settings dialog.
const QString kChooseRegionFirst = QStringLiteral("初めに放送地域を指定してください");

// The "Past" keys of the settings file in the order they appear in it.
QStringList PastKeysInFileOrder(const std::filesystem::path& file)
{
    // The header "[Past]" switches collecting on and another line starting with '[' switches it
    // off again. The text is cut at "\r\n" only, so a file with bare "\n" would come through as a
    // single line and give no keys.
    QStringList keys;
    bool inPast = false;
    for (const QString& line : QString::fromStdString(ReadFileBytes(file)).split("\r\n")) {
        if (line.startsWith('['))
            inPast = line == "[Past]";
        else if (inPast && line.contains('='))
            keys.append(line.section('=', 0, 0));
    }
    // A key is the text before the first '=', so an address that itself holds a '=' still gives
    // just its key. Lines without '=' inside the section are passed over.
    return keys;
}

}  // namespace

// Each test builds its own ViewerFixture, so settings, stored pages, clock and fakes are not
// shared between tests or data rows. Settings and pages are put in place before Start, because the
// window reads them while it loads. Start hands back a loaded and shown window, while Create
// leaves Load and ShowLoaded to the test. A test reads results from the widgets by object name,
// from what the fakes recorded, and from the settings file after close.
class frmSorentaLifecycleTest : public QObject {
    Q_OBJECT

private slots:
    void firstStartAsksForSettingsThenForARegion()
    {
        // No setting is written before Start, which is what makes this a first start. The hook has
        // to be in place by then too, because the dialog opens during Start. A QVERIFY that fails
        // inside the lambda leaves only the lambda; the test is marked as failed but runs on.
        ViewerFixture viewer;
        viewer.dialogs.onOpen = [&](const QString&) {
            // The settings dialog comes before the main window is shown.
            QVERIFY(!viewer.window->isVisible());
        };
        frmSorenta& window = viewer.Start();
        // The click on Command18 below opens a dialog while the window is visible, so the hook's
        // check would fail if it stayed set.
        viewer.dialogs.onOpen = nullptr;
        QCOMPARE(viewer.dialogs.opened, QStringList{"frmSet"});
        QVERIFY(window.isMaximized());
        QCOMPARE(viewer.Find<QListWidget>("List2")->currentRow(), -1);
        // Row n of the list is region n + 1, so the 47 rows are the regions 1 to 47, and row -1
        // goes with region 0, no choice.
        QCOMPARE(viewer.Find<QListWidget>("List2")->count(), 47);
        QCOMPARE(viewer.LabelText("Label1"), QString());
        QCOMPARE(viewer.LabelText("Label2"), QString());
        QCOMPARE(viewer.boxes.shown, QStringList{kChooseRegionFirst});
        QVERIFY(std::filesystem::is_directory(viewer.folder / "html"));
        QVERIFY(std::filesystem::is_directory(viewer.folder / "image"));

        // Moving the focus into the list chooses nothing.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The list may make an entry current when it receives the focus. That must not count as a
        // choice, so the region stays 0 and the label stays empty.
        viewer.Find<QListWidget>("List2")->setFocus(Qt::TabFocusReason);
        QCOMPARE(window.ChosenRegion(), 0);
        QCOMPARE(viewer.LabelText("Label1"), QString());

        // Every return from a dialog asks again; the message box itself does not.
        viewer.Button("Command18")->click();
        // The extra parentheses keep the two-element list one macro argument; the preprocessor
        // would split it at the comma between the braces.
        QCOMPARE(viewer.boxes.shown, (QStringList{kChooseRegionFirst, kChooseRegionFirst}));

        // Closing writes the "Past" section, so the checks of the file have to follow it. The
        // fallback "?" tells a missing key from a stored value.
        window.close();
        QCOMPARE(viewer.settings.ReadIniString("Past", "place", "?"), std::string("0"));
        QCOMPARE(viewer.settings.ReadIniString("Past", "savelzhdir", "?"), std::string("c:\\"));
        // The window states used in these tests are 0 for normal, 1 for minimised and 2 for
        // maximised. A first start is maximised, hence 2.
        QCOMPARE(viewer.settings.ReadIniString("Past", "windowstate", "?"), std::string("2"));
        QCOMPARE(viewer.settings.ReadIniString("Past", "scname-4", "?"), std::string("最新"));
        QCOMPARE(viewer.settings.ReadIniString("Past", "scurl-4", "?"), std::string("http://127.0.0.1:8642/news/index.html"));
        // A new file gets these eight keys first, then an address and a name for each of the five
        // slots, 18 keys in all. The comparison is by position, so a key added, dropped or moved
        // in the saving code needs the same change here.
        QStringList expected{"left", "top", "place", "savedir", "loaddir", "savelzhdir", "loadlzhdir", "windowstate"};
        for (int slot = 0; slot < 5; ++slot)
            expected << QStringLiteral("scurl-%1").arg(slot) << QStringLiteral("scname-%1").arg(slot);
        QCOMPARE(PastKeysInFileOrder(viewer.settings.Path()), expected);
    }

    // Follows the mark on the list through its life: it is set while no region is chosen, survives
    // a resize, and is gone once a key press has chosen a region.
    void firstStartPointsAtTheRegionListWhoseArrowKeysMoveInIt()
    {
        ViewerFixture viewer;
        frmSorenta& window = viewer.Start();
        auto* list = viewer.Find<QListWidget>("List2");
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The list to choose from is marked and has the focus, also once the window has been resized.
        QVERIFY(list->property("awaitsChoice").toBool());
        // The mark is held twice, as the property awaitsChoice and as a style sheet on the list.
        // Both are checked here and again after the choice, so they must be set and cleared
        // together.
        QVERIFY(!list->styleSheet().isEmpty());
        // QApplication::focusWidget() is null while no window of the program is active, so the
        // test waits for activation first and then polls. The cast gives both arguments of the
        // comparison the same type.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(list), 10000);
        window.resize(window.width() - 10, window.height());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list));

        // The arrow keys choose region after region, the focus stays in the list, the mark goes.
        // (The focus made the first entry current without choosing it, so the first key may choose
        // the first or the second region.)
        QTest::keyClick(list, Qt::Key_Down);
        // The later checks count from this first region instead of a fixed one. If it is 2, two
        // more presses give 4 and the press of Up gives 3.
        const RegionIndex first = window.ChosenRegion();
        QVERIFY(first == 1 || first == 2);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(window.ChosenRegion(), first + 2);
        QCOMPARE(viewer.LabelText("Label2"), QString::fromStdString(std::string(RegionAt(first + 2).DisplayName)));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list));
        QVERIFY(!list->property("awaitsChoice").toBool());
        QVERIFY(list->styleSheet().isEmpty());
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(window.ChosenRegion(), first + 1);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(list));
    }

    // Two windows on the same program folder: the second must refuse to load, touch neither
    // browser nor settings, and bring the first one back to view.
    void secondInstanceEndsAtOnceAndLeavesTheSettings()
    {
        ViewerFixture viewer;
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        frmSorenta& first = viewer.Start();
        // Minimised first, so that its coming back is visible at the end. The snapshot of the
        // settings is taken after this, so what the first window wrote at its own start does not
        // count as a change.
        first.showMinimized();
        QTRY_VERIFY(first.isMinimized());
        const std::string before = ReadFileBytes(viewer.settings.Path());

        FakeBrowser* secondBrowser = new FakeBrowser;
        ScriptedMessageBoxes secondBoxes;
        FakeDialogs secondDialogs;
        {
            // The inner block destroys the second window before the settings are compared, so a
            // write made on its destruction would be noticed as well. Its browser is asked inside
            // the block, while the window it was handed to still exists.
            frmSorenta second(viewer.Context(secondBrowser, secondBoxes, secondDialogs));
            QVERIFY(!second.Load());
            QCOMPARE(secondBrowser->NavigationCount(), 0);
        }
        QCOMPARE(ReadFileBytes(viewer.settings.Path()), before);
        QVERIFY(secondDialogs.opened.isEmpty());
        // The running window came to the front.
        QTRY_VERIFY_WITH_TIMEOUT(!first.isMinimized() && first.isVisible(), 60000);
    }

    // A lock file names the process holding it. This test writes one for a process that has
    // already ended and expects Load to succeed all the same.
    void lockLeftByAnEndedInstanceDoesNotStopTheStart()
    {
        ViewerFixture viewer;
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        QProcess ended;
        ended.start("true");
        QVERIFY(ended.waitForStarted(60000));
        // The id has to be read while the process object still has it, because QProcess gives 0
        // once the process has finished. Waiting for the end afterwards makes it the id of an
        // ended process.
        const qint64 pid = ended.processId();
        QVERIFY(ended.waitForFinished(60000));
        const QString host = QSysInfo::machineHostName();
        // Three lines: process id, application name and the name of this machine. The last two go
        // into one arg() call, which fills both in a single pass, so a '%' in the application name
        // is not taken for a place marker.
        WriteFileBytes(viewer.folder / "GetSorenta.lock",
                       QStringLiteral("%1\n%2\n%3\n").arg(pid).arg(QCoreApplication::applicationName(), host).toStdString());
        QCOMPARE(viewer.Create().Load(), true);
    }

    void choosingTokyoShowsItsPageOfThePresentHour()
    {
        // The window starts without a region, so pages are stored but none is chosen yet. The
        // message shown by that start is cleared below, so that the last check proves the choice
        // itself raises none.
        ViewerFixture viewer({{2003, 11, 13}, 20, 0});
        viewer.StorePage(8, {2003, 11, 13});
        viewer.StorePage(8, {2003, 11, 15});
        viewer.StorePage(13, {2003, 11, 14});  // another region's page enables nothing
        frmSorenta& window = viewer.Start();
        viewer.boxes.shown.clear();

        viewer.Find<QListWidget>("List2")->setCurrentRow(7);
        QCOMPARE(window.ChosenRegion(), 8);
        QCOMPARE(viewer.LabelText("Label1"), QString("8"));
        QCOMPARE(viewer.LabelText("Label2"), QString("東京"));
        // The anchor number is one less than the hour: 20 o'clock is L19 here, and 22 o'clock is
        // L21 in the test of returning from a dialog.
        QCOMPARE(viewer.browser->LastAddress(), QString::fromStdString(viewer.PagePath(8, {2003, 11, 13})) + "#L19");
        QCOMPARE(viewer.AddressBox(), viewer.browser->LastAddress());
        QCOMPARE(viewer.LabelText("Label4"), QString("2003/11/13"));
        QCOMPARE(viewer.LabelText("Label6"), QString("(木)"));
        // Buttons 0..12 are 11/12 .. 11/24; only the stored days are enabled.
        for (int i = 0; i < 13; ++i) {
            // Button i stands for 11/12 plus i days, so the stored pages of 11/13 and 11/15 are
            // buttons 1 and 3. Button 2 would light up if region 13's page of 11/14 were counted
            // for region 8.
            const bool stored = i == 1 || i == 3;
            QCOMPARE(viewer.Button(QStringLiteral("Command5_%1").arg(i))->isEnabled(), stored);
        }
        QCOMPARE(viewer.Button("Command5_0")->text(), QString("11/12水"));
        QCOMPARE(viewer.Button("Command5_12")->text(), QString("11/24月"));
        QVERIFY(viewer.boxes.shown.isEmpty());
    }

    void restartRestoresEveryPastKey()
    {
        ViewerFixture viewer;
        // Here the place comes before left and top, unlike the order a new file gets in the first
        // test. The byte comparisons below therefore also require that saving replaces values
        // where they stand and adds no key or section.
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        WriteSetting(viewer.settings, SettingKey::WindowState, "0");
        WriteSetting(viewer.settings, SettingKey::WindowLeft, "1500");
        WriteSetting(viewer.settings, SettingKey::WindowTop, "1200");
        WriteSetting(viewer.settings, SettingKey::SaveDir, "/media/usb");
        WriteSetting(viewer.settings, SettingKey::LoadDir, "/media/in");
        WriteSetting(viewer.settings, SettingKey::SaveLzhDir, "/media/lzh");
        WriteSetting(viewer.settings, SettingKey::LoadLzhDir, "/media/lzhin");
        for (int slot = 0; slot < 5; ++slot) {
            WriteSetting(viewer.settings, FavouriteAddressKey(slot), "http://www.example/" + std::to_string(slot));
            WriteSetting(viewer.settings, FavouriteNameKey(slot), "お気に入り" + std::to_string(slot));
        }
        const std::string written = ReadFileBytes(viewer.settings.Path());

        frmSorenta& window = viewer.Start();
        QVERIFY(!window.isMaximized() && !window.isMinimized());
        QCOMPARE(window.frameGeometry().topLeft(), QPoint(TwipsToPixels(1500), TwipsToPixels(1200)));
        QCOMPARE(window.ChosenRegion(), 8);
        QCOMPARE(window.RememberedFolders().savedir, std::string("/media/usb"));
        QCOMPARE(window.RememberedFolders().loadlzhdir, std::string("/media/lzhin"));
        QCOMPARE(window.FavouriteAddresses()[3], std::string("http://www.example/3"));
        QCOMPARE(viewer.Button("Command24_3")->toolTip(), QString("お気に入り3"));
        window.close();
        // Written back in the order of the keys above, every value the same.
        QCOMPARE(ReadFileBytes(viewer.settings.Path()), written);

        // The second start reads what the first window wrote on closing, so a value changed by one
        // round of loading and saving shows up here or in the last comparison.
        frmSorenta& again = viewer.Start();
        QCOMPARE(again.ChosenRegion(), 8);
        QCOMPARE(viewer.Button("Command24_4")->toolTip(), QString("お気に入り4"));
        again.close();
        QCOMPARE(ReadFileBytes(viewer.settings.Path()), written);
    }

    void minimisedExitStartsMinimised()
    {
        ViewerFixture viewer;
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        frmSorenta& window = viewer.Start();
        window.showMinimized();
        window.close();
        // The default of -1 is no window state, so a missing key fails the check instead of
        // passing as a state.
        QCOMPARE(viewer.settings.ReadIniInt("Past", "windowstate", -1), 1);
        QVERIFY(viewer.Start().isMinimized());
    }

    void storedValuesOutOfRangeFallBackToTheDefaults_data()
    {
        // The key travels as an int and is cast back to SettingKey in the test. The values lie
        // just outside or far beyond the limits: 48 is one past the 47 regions, 3 is one past the
        // states 0 to 2, and 40000 exceeds 32767, the largest signed 16-bit number.
        QTest::addColumn<int>("key");  // a SettingKey
        QTest::addColumn<QString>("value");
        QTest::newRow("place 48") << static_cast<int>(SettingKey::ChosenRegion) << "48";
        QTest::newRow("place -1") << static_cast<int>(SettingKey::ChosenRegion) << "-1";
        QTest::newRow("top beyond 16 bits") << static_cast<int>(SettingKey::WindowTop) << "40000";
        QTest::newRow("windowstate 3") << static_cast<int>(SettingKey::WindowState) << "3";
        QTest::newRow("windowstate 70000") << static_cast<int>(SettingKey::WindowState) << "70000";
    }
    void storedValuesOutOfRangeFallBackToTheDefaults()
    {
        QFETCH(int, key);
        QFETCH(QString, value);
        const auto setting = static_cast<SettingKey>(key);
        ViewerFixture viewer;
        // The rows about the window need a valid region, so that nothing but the value under test
        // is out of order. The rows about the region leave this out and must behave like a first
        // start, with region 0 and the settings dialog.
        if (setting != SettingKey::ChosenRegion)
            WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        WriteSetting(viewer.settings, setting, value.toStdString());
        frmSorenta& window = viewer.Start();
        if (setting == SettingKey::ChosenRegion) {
            QCOMPARE(window.ChosenRegion(), 0);
            QCOMPARE(viewer.dialogs.opened, QStringList{"frmSet"});
        } else if (setting == SettingKey::WindowState) {
            QVERIFY(window.isMaximized());
        } else {
            // No window state is stored in this row, so the window starts maximised and its stored
            // place would not show. Only the normal state reveals that the top has fallen back to
            // 2200 twips.
            window.showNormal();
            QCOMPARE(window.frameGeometry().top(), TwipsToPixels(2200));
        }
    }

    // With today at 11/13 the limit is yesterday, 11/12: the pages of 11/10 and 11/11 go, those of
    // 11/12 and 11/13 stay. Page names are the two-digit region and the date, so 4720021231.htm
    // shows that deletion is not limited to the chosen region, and readme.txt that other files are
    // left alone.
    void startupDeletionKeepsYesterdayAndLater()
    {
        ViewerFixture viewer({{2003, 11, 13}, 10, 0});
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        WriteSetting(viewer.settings, SettingKey::DeleteOldAtStart, "1");
        for (const Date& date : {Date{2003, 11, 10}, Date{2003, 11, 11}, Date{2003, 11, 12}, Date{2003, 11, 13}})
            viewer.StorePage(8, date);
        viewer.StorePage(47, {2002, 12, 31});
        const auto html = HtmlFolder(viewer.folder.path());
        WriteFileBytes(html / "readme.txt", "kept");
        viewer.Start();
        QVERIFY(!std::filesystem::exists(html / "0820031110.htm"));
        QVERIFY(!std::filesystem::exists(html / "0820031111.htm"));
        QVERIFY(!std::filesystem::exists(html / "4720021231.htm"));
        QVERIFY(std::filesystem::exists(html / "0820031112.htm"));
        QVERIFY(std::filesystem::exists(html / "0820031113.htm"));
        QVERIFY(std::filesystem::exists(html / "readme.txt"));
    }

    void startupDeletionOnlyForCheck5ExactlyOne()
    {
        ViewerFixture viewer({{2003, 11, 13}, 10, 0});
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        // The page is twelve days old and would go if the setting were 1. The value 2 shows that
        // other non-zero numbers do not switch the deletion on.
        WriteSetting(viewer.settings, SettingKey::DeleteOldAtStart, "2");
        viewer.StorePage(8, {2003, 11, 1});
        viewer.Start();
        QVERIFY(std::filesystem::exists(viewer.PagePath(8, {2003, 11, 1})));
    }

    void emptyHtmlFolderStartsAndPresentHourFocusesTheBrowser()
    {
        ViewerFixture viewer({{2003, 11, 13}, 10, 0});
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        WriteSetting(viewer.settings, SettingKey::DeleteOldAtStart, "1");
        viewer.Start();
        // The start has already given the browser the focus, so the click is measured against the
        // count before it. No page is stored, and the button must still move the focus exactly
        // once.
        const int focusBefore = viewer.browser->focusCount;
        viewer.Button("Command14")->click();
        QCOMPARE(viewer.browser->focusCount, focusBefore + 1);
    }

    // Start would hide the difference between the two phases, so this test calls Load and
    // ShowLoaded itself. Load asks for the page once and fills the address box without touching
    // the focus; showing the window asks again and moves the focus.
    void loadDoesNotFocusTheBrowserOrSyncTheAddressBox()
    {
        ViewerFixture viewer;
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        frmSorenta& window = viewer.Create();
        QVERIFY(window.Load());
        // The page of the present hour is asked for from inside Load, without taking the focus ...
        QCOMPARE(viewer.browser->NavigationCount(), 1);
        QCOMPARE(viewer.browser->focusCount, 0);
        QCOMPARE(viewer.AddressBox(), viewer.browser->LastAddress());
        // ... and once more by the first activation, which gives the browser the focus.
        window.ShowLoaded();
        QCOMPARE(viewer.browser->NavigationCount(), 2);
        QVERIFY(viewer.browser->focusCount > 0);
    }

    void returningFromADialogShowsThePresentHourAgain_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("region selection") << "Command12" << "frmSelect";
        QTest::newRow("settings") << "Command18" << "frmSet";
        QTest::newRow("deletion") << "Command3" << "frmKillHtmlFile";
    }
    void returningFromADialogShowsThePresentHourAgain()
    {
        QFETCH(QString, button);
        QFETCH(QString, dialog);
        ViewerFixture viewer({{2003, 11, 13}, 20, 0});
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        viewer.Start();
        // Leaves the present hour, and the clock then moves from 20 to 22 o'clock. The expected
        // L21 therefore has to come from reading the clock again after the dialog; a remembered
        // address would end in L19 or at the clicked hour.
        viewer.Button("Command6_0")->click();  // 5 o'clock
        viewer.clock.Set({{2003, 11, 13}, 22, 0});
        viewer.dialogs.onOpen = [&](const QString&) {
            // A page stored while the dialog is open is seen by the day buttons afterwards.
            viewer.StorePage(8, {2003, 11, 14});
        };
        viewer.Button(button)->click();
        QCOMPARE(viewer.dialogs.opened, QStringList{dialog});
        QCOMPARE(viewer.browser->LastAddress(), QString::fromStdString(viewer.PagePath(8, {2003, 11, 13})) + "#L21");
        // Button 2 is 11/14, whose page exists only since the dialog was open, so the day buttons
        // must look at the folder again on return.
        QVERIFY(viewer.Button("Command5_2")->isEnabled());
        QCOMPARE(viewer.AddressBox(), viewer.browser->LastAddress());
    }

    void savedPlaceNeitherDriftsNorHidesTheWindow_data()
    {
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::addColumn<QPoint>("placed");  // in twips
        // These twips do not fall on whole pixels. Saving the window's pixel position converted
        // back to twips could change them, so an unmoved window has to write back the numbers it
        // was given.
        QTest::newRow("twips that pixels cannot hold") << 4003 << 2207 << QPoint(4003, 2207);
        QTest::newRow("the default") << 4000 << 2200 << QPoint(4000, 2200);
        QTest::newRow("off every screen") << 32000 << 32000 << QPoint(4000, 2200);
        // A top of 100 would be usable by itself, but one bad coordinate sends both back to the
        // default place.
        QTest::newRow("far left") << -40000 << 100 << QPoint(4000, 2200);
    }
    void savedPlaceNeitherDriftsNorHidesTheWindow()
    {
        QFETCH(int, left);
        QFETCH(int, top);
        QFETCH(QPoint, placed);
        ViewerFixture viewer;
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        WriteSetting(viewer.settings, SettingKey::WindowState, "0");
        WriteSetting(viewer.settings, SettingKey::WindowLeft, std::to_string(left));
        WriteSetting(viewer.settings, SettingKey::WindowTop, std::to_string(top));
        // The second round starts from what the first one saved. An error of rounding or of the
        // frame's size would add up from start to start and fail here at the latest.
        for (int start = 0; start < 2; ++start) {
            frmSorenta& window = viewer.Start();
            QCOMPARE(window.frameGeometry().topLeft(), QPoint(TwipsToPixels(placed.x()), TwipsToPixels(placed.y())));
            window.close();
            QCOMPARE(viewer.settings.ReadIniString("Past", "left", ""), std::to_string(placed.x()));
            QCOMPARE(viewer.settings.ReadIniString("Past", "top", ""), std::to_string(placed.y()));
        }
    }

    // The browser and the address box follow the window's size only while it is large enough. The
    // test sets a good size, then one too narrow, one too low, and a small one that is accepted
    // again.
    void resizeRuleHasAFloor()
    {
        ViewerFixture viewer;
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        WriteSetting(viewer.settings, SettingKey::WindowState, "0");
        frmSorenta& window = viewer.Start();
        window.resize(TwipsToPixels(12000), TwipsToPixels(6000));
        QCoreApplication::processEvents();
        // Kept as a copy, because the two refused sizes below must leave the browser at exactly
        // this size. The rule works on the outer size, frame included, so the expected numbers
        // come from frameGeometry and not from the size asked for.
        const QSize large = viewer.browser->sizeTwips;
        QCOMPARE(large, QSize(PixelsToTwips(window.frameGeometry().width()) - 350,
                              PixelsToTwips(window.frameGeometry().height()) - 2000));
        // The address box leaves the search, notice and 今・次 buttons their room at the right end.
        QCOMPARE(viewer.Find<QTextEdit>("Text1")->width(),
                 TwipsToPixels(PixelsToTwips(window.frameGeometry().width()) - 7800 - 855 - 1020 - 855));

        window.resize(TwipsToPixels(8000), TwipsToPixels(6000));  // too narrow: nothing moves
        QCoreApplication::processEvents();
        QCOMPARE(viewer.browser->sizeTwips, large);
        // The width is enough this time, so the height alone stops the change. Outer height less
        // 2000 would leave the browser hardly more than the height of the window's frame.
        window.resize(TwipsToPixels(9000), TwipsToPixels(2000));  // too low
        QCoreApplication::processEvents();
        QCOMPARE(viewer.browser->sizeTwips, large);
        window.resize(TwipsToPixels(9000), TwipsToPixels(3000));
        QCoreApplication::processEvents();
        QCOMPARE(viewer.browser->sizeTwips.height(), PixelsToTwips(window.frameGeometry().height()) - 2000);
        QCOMPARE(viewer.browser->Widget()->pos(), QPoint(TwipsToPixels(120), TwipsToPixels(1560)));
    }

    void controlsCarryTheirCaptionsAndTooltips()
    {
        ViewerFixture viewer;
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        viewer.Start();
        // Each row holds object name, caption and tooltip. Hour button n is captioned 5 + n and
        // runs past midnight up to 28, while the tooltip gives the time of day: button 23 says 28
        // and means 4 in the morning.
        const QList<QStringList> table{
            {"Command1", "取込む", "手動で取り込みを開始します"},
            {"Command4", "調査", "現在のサイトの状況を調べます"},
            {"Command7", "書", "リムーバブルディスク等にデータを保存する時に使います"},
            {"Command8", "読", "リムーバブルディスク等からデータを取込む時に使います"},
            {"Command12", "取込地域", "取込む地域を指定する時にクリックします"},
            {"Command13_2", "HTML", "HTMLファイルを一覧表示"},
            {"Command13_3", "移動", "右のアドレスに移動します"},
            {"Command14", "現在", "現在の時間帯へ移動します"},
            {"CommandNowNext", "今・次", "各チャンネルの今の番組と次の番組、新番組・最終回を一覧にします"},
            {"Command20_3", "週天", "週間天気予報を表示します"},
            {"Command19", "変更", ""},
            {"Command6_0", "5", "午前5時"},
            {"Command6_6", "11", "午前11時"},
            {"Command6_7", "12", "午後0時"},
            {"Command6_18", "23", "午後11時"},
            {"Command6_19", "24", "午前0時"},
            {"Command6_23", "28", "午前4時"},
        };
        for (const QStringList& row : table) {
            QPushButton* button = viewer.Button(row[0]);
            QVERIFY2(button != nullptr, qPrintable(row[0]));
            QCOMPARE(button->text(), row[1]);
            QCOMPARE(button->toolTip(), row[2]);
        }
        QCOMPARE(viewer.Button("Command5_0")->toolTip(), QString("前日の同時間帯へ移動します"));
        // Button 0 is yesterday and button 1 today, so button n lies n - 1 days ahead and button
        // 12 is eleven days later.
        QCOMPARE(viewer.Button("Command5_12")->toolTip(), QString("十一日後"));
        // The hour buttons stand in two rows of twelve. Button 13 is the second of the lower row:
        // one step of 480 from 960, with top 1200.
        QCOMPARE(viewer.Button("Command6_13")->geometry().topLeft(), QPoint(TwipsToPixels(960 + 480), TwipsToPixels(1200)));
        QCOMPARE(viewer.Button("Command24_2")->geometry(), TwipsRect(12840 + 720, 120, 375, 375));
        // This button has a negative top that puts it wholly above the visible area. It exists
        // with caption and tooltip but cannot be seen.
        QVERIFY(viewer.Button("Command20_3")->geometry().bottom() < 0);
        QVERIFY(!viewer.Find<QLabel>("Label3")->isVisible());
        QVERIFY(!viewer.Find<QLabel>("Label5")->isVisible());
        QCOMPARE(viewer.window->windowTitle(), QString("GetSorenta"));
        for (const char* name : {"Label1", "Label2", "Label4", "Label6"})
            QCOMPARE(viewer.Find<QLabel>(name)->font().pointSizeF(), 18.0);
        QCOMPARE(viewer.Find<QLabel>("Label3")->font().pointSizeF(), 15.75);
    }

    void smallControlsShowWhatTheyHold()
    {
        ViewerFixture viewer;
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        // At the window's design size (the test screen is narrower than the design), where the buttons
        // after the address box leave it more than its design width.
        WriteSetting(viewer.settings, SettingKey::WindowState, "0");
        viewer.Start();
        // The small region list shows whole entries: every name fits its row, and the rows divide the
        // list's height, so no row shows half.
        auto* list = viewer.Find<QListWidget>("List2");
        QVERIFY(!list->horizontalScrollBar()->isVisible());
        const QFontMetrics metrics(list->font());
        for (int i = 0; i < list->count(); ++i) {
            const QRect row = list->visualItemRect(list->item(i));
            QVERIFY2(metrics.horizontalAdvance(list->item(i)->text()) < row.width(), qPrintable(list->item(i)->text()));
            QVERIFY(metrics.tightBoundingRect(list->item(i)->text()).height() <= row.height());
            // Without a remainder the visible height is a whole number of rows. The check is made
            // per row because a single taller row would already leave another one cut.
            QCOMPARE(list->viewport()->height() % row.height(), 0);
        }
        // The survey's two-line report fits the address box without scrolling.
        auto* box = viewer.Find<QTextEdit>("Text1");
        box->setPlainText(QStringLiteral("2003/11/12から\n2003/11/21まであります"));
        QCoreApplication::processEvents();
        QVERIFY(box->document()->size().height() <= box->viewport()->height());
        QCOMPARE(box->verticalScrollBar()->maximum(), 0);
        // Lines put in later get the same room (Enter itself adds none: it goes to the address).
        box->moveCursor(QTextCursor::End);
        // The cursor has to be moved to the end first, since the text goes in where it stands. The
        // line break opens a third block, which must take over the fixed line height of the two
        // before it.
        box->textCursor().insertText(QStringLiteral("\nx"));
        QCOMPARE(box->document()->blockCount(), 3);
        QCOMPARE(box->document()->lastBlock().blockFormat().lineHeightType(),
                 int(QTextBlockFormat::FixedHeight));
    }

    void controlsStandAtTheirDesignPlaces()
    {
        ViewerFixture viewer;
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        WriteSetting(viewer.settings, SettingKey::WindowState, "0");
        frmSorenta& window = viewer.Start();
        window.resize(TwipsToPixels(15240), TwipsToPixels(4560));  // the design size
        QCoreApplication::processEvents();
        // The address box, the progress label and the browser follow the window's outer size.
        const int outerWidth = PixelsToTwips(window.frameGeometry().width());
        const int outerHeight = PixelsToTwips(window.frameGeometry().height());
        struct Place {
            QString name;
            int left, top, width, height;
        };
        std::vector<Place> table{
            {"Command12", 120, 120, 855, 375},   {"List2", 1080, 120, 855, 420},     {"Label1", 2040, 120, 375, 375},
            {"Label2", 2400, 120, 1215, 375},    {"Label4", 3720, 120, 1935, 375},   {"Label6", 5640, 120, 615, 375},
            {"Command1", 6360, 120, 735, 375},   {"Command4", 8400, 120, 735, 375},  {"Command7", 14400, 600, 375, 255},
            {"Command8", 14760, 600, 375, 255},  {"Text1", 7440, 960, outerWidth - 10530, 495},
            {"Label5", 7440, 960, outerWidth - 10530, 495},
            {"List3", 4320, 1680, 3015, 780},    {"List4", 4200, 2640, 1815, 240},
            {"Command13_0", 11760, 120, 495, 375}, {"Command13_1", 12240, 120, 495, 375},
            {"Command13_2", 7080, 120, 735, 375},  {"Command13_3", 6840, 960, 615, 495},
            {"Command20_0", 9960, 120, 615, 375},  {"Command20_1", 10560, 120, 615, 375},
            {"Command20_2", 11160, 120, 615, 375}, {"Command20_3", 12600, -1920, 615, 375},
            {"Command19", 14640, 120, 495, 375},   {"Command18", 9120, 120, 735, 375},
            {"Command3", 7800, 120, 615, 375},     {"Command14", 120, 600, 735, 855},
            {"Command2", 960, 600, 375, 255},      {"Command9", 1320, 600, 375, 255},
            {"WebBrowser1", 120, 1560, outerWidth - 350, outerHeight - 2000},
        };
        // Neighbouring day buttons are 960 apart but 975 wide, so they overlap by 15 twips. The
        // hour buttons do the same with 480 and 495, which is why the table's own entries are not
        // tested against one another for overlap.
        for (int i = 0; i < 13; ++i)
            table.push_back({QStringLiteral("Command5_%1").arg(i), 1800 + 960 * i, 600, 975, 255});
        for (int i = 0; i < 24; ++i)
            table.push_back({QStringLiteral("Command6_%1").arg(i), 960 + 480 * (i % 12), i < 12 ? 960 : 1200, 495, 255});
        for (int i = 0; i < 5; ++i)
            table.push_back({QStringLiteral("Command24_%1").arg(i), 12840 + 360 * i, 120, 375, 375});
        for (const Place& place : table) {
            auto* widget = viewer.Find<QWidget>(place.name);
            QVERIFY2(widget != nullptr, qPrintable(place.name));
            // Both sides are in pixels, the expected one through TwipsRect. The first control out
            // of place ends the test and is named in the failure.
            if (widget->geometry() != TwipsRect(place.left, place.top, place.width, place.height))
                QFAIL(qPrintable(place.name));
        }
        // The import's banner, of its design size, stands at the foot of the page, clear of the
        // channel heading at its top.
        const QRect banner = viewer.Find<QLabel>("Label3")->geometry();
        // Only the part of the browser inside the window counts as the page, so a banner standing
        // below the window's edge would fail.
        const QRect page = viewer.Find<QWidget>("WebBrowser1")->geometry().intersected(window.rect());
        QCOMPARE(banner.size(), TwipsRect(0, 0, 4215, 375).size());
        QCOMPARE(banner.left(), page.left());
        QVERIFY(banner.bottom() <= page.bottom() && banner.top() > page.top() + page.height() / 2);
        // The search, notice and 今・次 buttons, beside the address box, cover no control of the design
        // nor one another, and are seen.
        const QRect search = viewer.Button("CommandSearch")->geometry();
        // With an outer width of 15240 the address box ends at 7440 + 4710 = 12150. The search
        // button then takes 12270 to 13005, the notice button 13125 to 14025 and the last one
        // 14145 to 14880, with 120 twips between neighbours.
        QCOMPARE(search, TwipsRect(outerWidth - 2970, 960, 735, 495));
        const QRect notice = viewer.Button("CommandNotice")->geometry();
        QCOMPARE(notice, TwipsRect(outerWidth - 2115, 960, 900, 495));
        const QRect nowNext = viewer.Button("CommandNowNext")->geometry();
        QCOMPARE(nowNext, TwipsRect(outerWidth - 1095, 960, 735, 495));
        for (const QRect& added : {search, notice, nowNext}) {
            QVERIFY(window.rect().contains(added));
            for (const Place& place : table)
                QVERIFY2(!added.intersects(TwipsRect(place.left, place.top, place.width, place.height)), qPrintable(place.name));
        }
        QVERIFY(!search.intersects(notice) && !notice.intersects(nowNext));
    }
};

// Makes the application object and runs the private slots in the order of their declaration,
// repeating a test once per row of its _data slot. The include after it is needed because a class
// with Q_OBJECT is defined in this source file.
QTEST_MAIN(frmSorentaLifecycleTest)
#include "frmSorentaLifecycleTest.moc"
