// Day and hour navigation, the toolbar, the address box and the favourites of the main window.
#include "support/ViewerFixture.h"

#include "model/SettingsKeys.h"

#include <QtTest>

using namespace sorenta;

namespace {

// Builds the address the browser is expected to hold: the stored page's path, then "#L" and the
// row number. Callers pass the hour minus one, so 20:00 is written as 19 and gives "#L19". It does
// not look at whether the page exists, so it serves for missing pages too.
QString Anchored(const ViewerFixture& viewer, RegionIndex region, const Date& date, int anchor)
{
    return QString::fromStdString(viewer.PagePath(region, date)) + "#L" + QString::number(anchor);
}

}  // namespace

// Each test builds its own ViewerFixture with its own clock, settings and stored pages, so no
// state passes from one to the next. Settings are written before Start(), and the checks then read
// the labels, the address box and the calls recorded by the fixture's browser. Slots ending in
// _data supply the rows for the test of the same name.
class frmSorentaNavigationTest : public QObject {
    Q_OBJECT

private slots:
    // Walks all 24 hour buttons. Button i carries hour i + 5, so the broadcast day runs from 5 to
    // 28 instead of 0 to 23.
    void hourButtonsNavigateToTheirAnchors()
    {
        ViewerFixture viewer({{2003, 11, 13}, 20, 0});
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        frmSorenta& window = viewer.Start();
        for (int i = 0; i < 24; ++i) {
            QPushButton* button = viewer.Button(QStringLiteral("Command6_%1").arg(i));
            QCOMPARE(button->text(), QString::number(i + 5));
            button->click();
            QCOMPARE(window.ShownHour(), i + 5);
            // The anchor is one less than the hour: button 0 is hour 5 and goes to L4, button 23
            // is hour 28 and goes to L27.
            QCOMPARE(viewer.browser->LastAddress(), Anchored(viewer, 8, {2003, 11, 13}, i + 4));
            // Hours 24 to 28 still belong to the page of the 13th, so the shown date must not move
            // even for the last buttons.
            QCOMPARE(window.ShownDate(), (Date{2003, 11, 13}));
        }
    }

    // Keeps two dates apart: the day of the page, which ShownDate() and the day buttons use, and
    // the calendar day of the hour, which the labels use. Hour 26 of the 13th is 2:00 on the 14th.
    void hoursAfterMidnightShowTheNextCalendarDay()
    {
        ViewerFixture viewer({{2003, 11, 13}, 20, 0});
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        frmSorenta& window = viewer.Start();
        viewer.Button("Command6_21")->click();  // "26"
        QCOMPARE(viewer.browser->LastAddress(), Anchored(viewer, 8, {2003, 11, 13}, 25));
        QCOMPARE(viewer.LabelText("Label4"), QString("2003/11/14"));
        QCOMPARE(viewer.LabelText("Label6"), QString("(金)"));
        QCOMPARE(window.ShownDate(), (Date{2003, 11, 13}));
        // Day button 0 stands for yesterday, so button 1 is the day the window was started on.
        QCOMPARE(viewer.Button("Command5_1")->text(), QString("11/13木"));
    }

    // The test fixes the minute at 59, so the rows run at 0:59, 4:59 and 5:59. The change of day
    // depends on the hour alone.
    void presentHourBeforeFiveShowsYesterdaysPage_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("anchor");
        QTest::newRow("0:00") << 0 << 23;
        QTest::newRow("4:59") << 4 << 27;
        QTest::newRow("5:00") << 5 << 4;
    }
    void presentHourBeforeFiveShowsYesterdaysPage()
    {
        QFETCH(int, hour);
        QFETCH(int, anchor);
        ViewerFixture viewer({{2003, 11, 14}, hour, 59});
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        frmSorenta& window = viewer.Start();
        // Before 5:00 the present moment is on the page of the day before, with 24 added to the
        // hour. Hour 0 becomes 24 and anchor 23, hour 4 becomes 28 and anchor 27, while hour 5
        // stays 5 on the new day's page with anchor 4.
        const Date shown = hour < 5 ? Date{2003, 11, 13} : Date{2003, 11, 14};
        viewer.Button("Command14")->click();
        QCOMPARE(window.ShownDate(), shown);
        QCOMPARE(window.ShownHour(), hour < 5 ? hour + 24 : hour);
        QCOMPARE(viewer.browser->LastAddress(), Anchored(viewer, 8, shown, anchor));
        // The labels show the calendar date of the moment: today.
        QCOMPARE(viewer.LabelText("Label4"), QString("2003/11/14"));
        QCOMPARE(viewer.LabelText("Label6"), QString("(金)"));
    }

    // The button captions hold only month and day, so the year has to come from counting days on
    // from the base date. Starting on 12/30 the base is 12/29, and four days later is 2004/01/02.
    void dayButtonsAcrossTheYearEndTakeTheNextYear()
    {
        ViewerFixture viewer({{2003, 12, 30}, 20, 0});
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        viewer.StorePage(8, {2004, 1, 2});
        frmSorenta& window = viewer.Start();
        QPushButton* button = viewer.Button("Command5_4");  // 12/29 + 4 days
        QCOMPARE(button->text(), QString("01/02金"));
        // Checked before the click because Qt ignores click() on a disabled button, and the later
        // comparisons would then fail for a less obvious reason.
        QVERIFY(button->isEnabled());
        button->click();
        QCOMPARE(window.ShownDate(), (Date{2004, 1, 2}));
        // The page name is the region in two digits followed by year, month and day, so a wrong
        // year would show here as well.
        QCOMPARE(window.ShownPageName(), std::string("0820040102.htm"));
        QCOMPARE(viewer.browser->LastAddress(), Anchored(viewer, 8, {2004, 1, 2}, 19));
        // Going to another day does not shift the row of buttons; button 0 stays on the day before
        // the start.
        QCOMPARE(viewer.Button("Command5_0")->text(), QString("12/29月"));
    }

    // A day button changes the date but carries the hour over: the start at 20:00 gives L19, and
    // the 14th opens at L19 too. Unlike the steps with Command9 and Command2, it puts the address
    // in the box.
    void anotherDayKeepsTheHour()
    {
        ViewerFixture viewer({{2003, 11, 13}, 20, 0});
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        viewer.StorePage(8, {2003, 11, 14});
        viewer.Start();
        viewer.Button("Command5_2")->click();
        QCOMPARE(viewer.browser->LastAddress(), Anchored(viewer, 8, {2003, 11, 14}, 19));
        QCOMPARE(viewer.AddressBox(), viewer.browser->LastAddress());
    }

    // Covers what the one-day steps leave in the address box. Command9 leaves it empty when the
    // day is stored and writes a message when it is not; Command2 leaves it empty in both cases.
    void nextDayPastTheStoreSaysSoAndPreviousDayLeavesTheBoxEmpty()
    {
        ViewerFixture viewer({{2003, 11, 13}, 20, 0});
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        viewer.StorePage(8, {2003, 11, 13});
        viewer.StorePage(8, {2003, 11, 14});
        frmSorenta& window = viewer.Start();

        viewer.Button("Command9")->click();  // 11/14: stored
        QCOMPARE(window.ShownDate(), (Date{2003, 11, 14}));
        QCOMPARE(viewer.AddressBox(), QString());
        // The step is taken although the page is missing: the address of the 15th is recorded and
        // only the text in the box differs.
        viewer.Button("Command9")->click();  // 11/15: not stored
        QCOMPARE(viewer.browser->LastAddress(), Anchored(viewer, 8, {2003, 11, 15}, 19));
        QCOMPARE(viewer.AddressBox(), QString("データがありません"));

        // Three steps from 11/15 pass the stored 14th and 13th and end on 11/12, which has no
        // page.
        for (int i = 0; i < 3; ++i)
            viewer.Button("Command2")->click();  // back to 11/12, before the first stored day
        QCOMPARE(window.ShownDate(), (Date{2003, 11, 12}));
        QCOMPARE(viewer.browser->LastAddress(), Anchored(viewer, 8, {2003, 11, 12}, 19));
        QCOMPARE(viewer.AddressBox(), QString());
        // The day buttons keep their base.
        QCOMPARE(viewer.Button("Command5_1")->text(), QString("11/13木"));
    }

    // Each row gives an hour, the buttons to press and the labels and marked button that must
    // follow. The label follows the calendar day of the hour, the mark follows the day of the
    // page.
    void stepsOfTheDayShowTheirDateAndMarkTheirButton_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<QString>("step");  // the buttons pressed, in order
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("weekday");
        QTest::addColumn<int>("marked");  // the day button drawn pressed; -1: none
        QTest::newRow("< at 20") << 20 << "Command2" << "2003/11/12" << "(水)" << 0;
        QTest::newRow("> at 20") << 20 << "Command9" << "2003/11/14" << "(金)" << 2;
        QTest::newRow("> > at 20") << 20 << "Command9 Command9" << "2003/11/15" << "(土)" << 3;
        // Stepping back from the 13th shows the page of the 12th, so button 0 is marked, but hour
        // 26 of that page falls on the 13th and the labels say so.
        QTest::newRow("< at 26, next calendar day") << 26 << "Command2" << "2003/11/13" << "(木)" << 0;
        // 11/11 lies before the first button, 11/12, so no button may stay marked.
        QTest::newRow("< < past the first button") << 20 << "Command2 Command2" << "2003/11/11" << "(火)" << -1;
        QTest::newRow("day button") << 20 << "Command5_2" << "2003/11/14" << "(金)" << 2;
    }
    void stepsOfTheDayShowTheirDateAndMarkTheirButton()
    {
        QFETCH(int, hour);
        QFETCH(QString, step);
        QFETCH(QString, label);
        QFETCH(QString, weekday);
        QFETCH(int, marked);
        ViewerFixture viewer({{2003, 11, 13}, 20, 0});
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        // Stores every day the rows can reach, 11/11 to 11/15, so that no step ends on a missing
        // page.
        for (int day = 11; day <= 15; ++day)
            viewer.StorePage(8, {2003, 11, day});
        viewer.Start();
        QVERIFY(viewer.Button("Command5_1")->isChecked());  // today at start
        // Turns the hour into a button index: 20 gives Command6_15 and 26 gives Command6_21.
        viewer.Button(QStringLiteral("Command6_%1").arg(hour - 5))->click();
        for (const QString& name : step.split(' '))
            viewer.Button(name)->click();
        QCOMPARE(viewer.LabelText("Label4"), label);
        QCOMPARE(viewer.LabelText("Label6"), weekday);
        // Checks all 13 day buttons, so a mark left behind on the previous day fails as well. With
        // marked at -1 the comparison is false for each index and none may be checked.
        for (int i = 0; i < 13; ++i)
            QCOMPARE(viewer.Button(QStringLiteral("Command5_%1").arg(i))->isChecked(), i == marked);
        if (step.startsWith("Command2"))
            QCOMPARE(viewer.AddressBox(), QString());  // "<" leaves the box empty
    }

    // A missing page is answered with a notice in place of the page, recorded under the address
    // the page would have had. The wording has three forms: nothing stored for the region, this
    // day not stored, and a day that cannot be imported.
    void missingPageShowsWhatIsMissingUnderItsAddress()
    {
        ViewerFixture viewer({{2003, 11, 13}, 20, 0});
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        frmSorenta& window = viewer.Start();
        // No page of 東京 at all.
        QCOMPARE(viewer.browser->calls.back().operation, QString("ShowNotice"));
        QCOMPARE(viewer.browser->LastAddress(), Anchored(viewer, 8, {2003, 11, 13}, 19));
        QCOMPARE(viewer.browser->notice,
                 QString("東京の番組表はまだ1日分も保存されていません。\n「取込む」を押すと、サイトにある日の番組表を取り込みます。"));
        QCOMPARE(viewer.AddressBox(), viewer.browser->LastAddress());

        // Another day is stored: the notice names the missing day; ">" still says so in the box.
        viewer.StorePage(8, {2003, 11, 13});
        // Stored for region 13 on the very day the next click goes to; the notice for region 8
        // must still appear.
        viewer.StorePage(13, {2003, 11, 14});  // another region's page counts for nothing
        viewer.Button("Command9")->click();
        QCOMPARE(viewer.browser->calls.back().operation, QString("ShowNotice"));
        QCOMPARE(viewer.browser->LastAddress(), Anchored(viewer, 8, {2003, 11, 14}, 19));
        QCOMPARE(viewer.browser->notice,
                 QString("東京の2003/11/14(金)の番組表は保存されていません。\n「取込む」を押すと、サイトにある日の番組表を取り込みます。"));
        QCOMPARE(viewer.AddressBox(), QString("データがありません"));

        // A day no import can fetch (an import visits yesterday .. today + 25) is not offered to 取込む.
        for (int step = 0; step < 26; ++step)
            viewer.Button("Command9")->click();
        // 26 steps on from 11/14 reach 12/10. With today at 11/13 the import range is 11/12 to
        // 12/08, so this day is two past its end and the notice names the range instead of 取込む.
        QCOMPARE(window.ShownDate(), (Date{2003, 12, 10}));
        QCOMPARE(viewer.browser->notice,
                 QString("東京の2003/12/10(水)の番組表は保存されていません。\n"
                         "この日の番組表は取り込めません(取り込めるのは2003/11/12から2003/12/08までです)。"));
        // Undoes the 26 steps and returns to 11/14, which is still missing, so that the next
        // single step lands on the stored 13th.
        for (int step = 0; step < 26; ++step)
            viewer.Button("Command2")->click();

        // A stored page is navigated to.
        viewer.Button("Command2")->click();
        QCOMPARE(viewer.browser->calls.back().operation, QString("Navigate"));
        QCOMPARE(window.ShownDate(), (Date{2003, 11, 13}));
    }

    void hourWithoutItsRowStillNavigatesToItsAnchor()
    {
        // Hour 5 has no row L4; the browser shows the top of the page for it, and the window treats it
        // as any hour: address box and labels follow.
        ViewerFixture viewer({{2003, 11, 13}, 20, 0});
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        // With the page stored, the address checked below comes from a real navigation and not
        // from the notice for a missing day.
        viewer.StorePage(8, {2003, 11, 13});
        viewer.Start();
        viewer.Button("Command6_0")->click();
        QCOMPARE(viewer.browser->LastAddress(), Anchored(viewer, 8, {2003, 11, 13}, 4));
        QCOMPARE(viewer.AddressBox(), viewer.browser->LastAddress());
        QCOMPARE(viewer.LabelText("Label4"), QString("2003/11/13"));
    }

    // The steps build on one another: the back and forward checks rely on the two weather pages
    // having been opened just before, in that order.
    void browserButtons()
    {
        ViewerFixture viewer({{2003, 11, 13}, 20, 0});
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        // Must be set before Start() so that the weather addresses below begin with this site.
        WriteSetting(viewer.settings, SettingKey::WeatherSite, "http://weather.test:9000");
        viewer.Start();
        QVERIFY(!viewer.LabelText("Label4").isEmpty());

        viewer.Button("Command13_2")->click();
        QCOMPARE(viewer.browser->calls.back().operation, QString("Navigate2"));
        QCOMPARE(viewer.browser->LastAddress(), QString::fromStdString((viewer.folder / "html").string()) + "/");
        // A folder listing has no broadcast day, so both date labels are cleared. The check before
        // the click makes sure they held something.
        QCOMPARE(viewer.LabelText("Label4"), QString());
        QCOMPARE(viewer.LabelText("Label6"), QString());
        QCOMPARE(viewer.AddressBox(), viewer.browser->LastAddress());

        viewer.Button("Command20_2")->click();
        QCOMPARE(viewer.browser->LastAddress(), QString("http://weather.test:9000/cww/docs/yoho/s13.html"));
        viewer.Button("Command20_3")->click();
        QCOMPARE(viewer.browser->LastAddress(), QString("http://weather.test:9000/cww/docs/week/kanto.html"));

        // The history ends with s13.html and then kanto.html, so one step back shows the first and
        // one step forward the second again.
        viewer.Button("Command13_0")->click();
        QCOMPARE(viewer.AddressBox(), QString("http://weather.test:9000/cww/docs/yoho/s13.html"));
        viewer.Button("Command13_1")->click();
        QCOMPARE(viewer.AddressBox(), QString("http://weather.test:9000/cww/docs/week/kanto.html"));
        viewer.Button("Command13_1")->click();  // no step forward: ignored
        QCOMPARE(viewer.AddressBox(), QString("http://weather.test:9000/cww/docs/week/kanto.html"));

        viewer.Button("Command20_0")->click();
        QCOMPARE(viewer.browser->calls.back().operation, QString("GoHome"));
        // Earlier buttons may have moved the focus already, so only the increase caused by the
        // refresh is compared.
        const int focus = viewer.browser->focusCount;
        viewer.Button("Command20_1")->click();
        QCOMPARE(viewer.browser->calls.back().operation, QString("Refresh2"));
        QCOMPARE(viewer.browser->focusCount, focus + 1);

        viewer.Find<QTextEdit>("Text1")->setPlainText("http://example.test/x.html");
        viewer.Button("Command13_3")->click();
        QCOMPARE(viewer.browser->LastAddress(), QString("http://example.test/x.html"));
    }

    // The text is sent on exactly as typed in every row, with or without www and even with other
    // words before it. Inside the box there is no filter, unlike Enter elsewhere in the window.
    void enterInTheAddressBoxGoesThereAsMoveDoes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("www") << "http://www.example.test/";
        QTest::newRow("WWW after other words") << "see WWW.EXAMPLE.TEST";
        QTest::newRow("no www") << "http://example.test/";
    }
    void enterInTheAddressBoxGoesThereAsMoveDoes()
    {
        QFETCH(QString, text);
        ViewerFixture viewer;
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        frmSorenta& window = viewer.Start();
        // Qt gives a widget the keyboard focus only in the active window, so the test waits for
        // activation before it sets the focus and sends keys.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* box = viewer.Find<QTextEdit>("Text1");
        box->setFocus();
        box->setPlainText(text);
        box->moveCursor(QTextCursor::End);
        const int before = viewer.browser->NavigationCount();
        const int focus = viewer.browser->focusCount;
        QTest::keyClick(box, Qt::Key_Return);
        // Once, as 移動 goes, and the box gets no line break.
        QCOMPARE(viewer.browser->NavigationCount(), before + 1);
        QCOMPARE(viewer.browser->calls.back().operation, QString("Navigate2"));
        QCOMPARE(viewer.browser->LastAddress(), text);
        QCOMPARE(viewer.browser->focusCount, focus + 1);
        QVERIFY(!box->toPlainText().contains('\n'));
        // Qt reports the keypad's Enter as a different key from Return, so both need handling; the
        // second press navigates once more.
        QTest::keyClick(box, Qt::Key_Enter);
        QCOMPARE(viewer.browser->NavigationCount(), before + 2);
    }

    // With the focus outside the box, Enter navigates only if the text contains "www" or "WWW".
    // The two spellings are matched as they stand, so "Www" does not count.
    void enterElsewhereGoesToAnAddressWithWww_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("navigates");
        QTest::newRow("www") << "http://www.example.test/" << true;
        QTest::newRow("WWW after other words") << "see WWW.EXAMPLE.TEST" << true;
        QTest::newRow("mixed case") << "Www.example.test" << false;
        QTest::newRow("no www") << "http://example.test/" << false;
    }
    void enterElsewhereGoesToAnAddressWithWww()
    {
        QFETCH(QString, text);
        QFETCH(bool, navigates);
        ViewerFixture viewer;
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        frmSorenta& window = viewer.Start();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        viewer.Find<QTextEdit>("Text1")->setPlainText(text);
        // Any widget other than the address box would do; the list merely holds the focus when the
        // key arrives.
        auto* other = viewer.Find<QListWidget>("List2");
        other->setFocus();
        const int before = viewer.browser->NavigationCount();
        QTest::keyClick(other, Qt::Key_Return);
        QCOMPARE(viewer.browser->NavigationCount(), before + (navigates ? 1 : 0));
        if (navigates) {
            // This path uses Navigate, while Enter in the box uses Navigate2. The operation name
            // therefore tells which handler answered the key.
            QCOMPARE(viewer.browser->calls.back().operation, QString("Navigate"));
            QCOMPARE(viewer.browser->LastAddress(), text);
        }
    }

    // A link followed inside the page updates the address box but not the window title. While the
    // box has the focus its text is left alone, so that typing is not overwritten.
    void followedLinkShowsItsAddressInTheBox()
    {
        ViewerFixture viewer({{2003, 11, 13}, 20, 0});
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        viewer.StorePage(8, {2003, 11, 13});
        frmSorenta& window = viewer.Start();
        const QString before = viewer.window->windowTitle();
        viewer.browser->FollowLink("http://127.0.0.1:8642/iepg/1.html");
        QCOMPARE(viewer.AddressBox(), QString("http://127.0.0.1:8642/iepg/1.html"));
        QCOMPARE(window.windowTitle(), before);
        // Not over what the user is typing.
        auto* box = viewer.Find<QTextEdit>("Text1");
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        box->setPlainText("typed");
        viewer.browser->FollowLink("http://127.0.0.1:8642/other.html");
        QCOMPARE(viewer.AddressBox(), QString("typed"));
    }

    // Leaving the box with changed text navigates to it, with no key or button pressed. The
    // address goes through as typed, without a scheme being added.
    void addressBoxNavigatesWhenItLosesTheFocus()
    {
        ViewerFixture viewer;
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        frmSorenta& window = viewer.Start();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* box = viewer.Find<QTextEdit>("Text1");
        box->setFocus();
        // Without the focus there would be nothing to lose, and the step below would not trigger
        // the navigation under test.
        QVERIFY(box->hasFocus());
        box->setPlainText("www.example.test");
        const int before = viewer.browser->NavigationCount();
        viewer.Button("Command1")->setFocus(Qt::TabFocusReason);
        QCOMPARE(viewer.browser->NavigationCount(), before + 1);
        QCOMPARE(viewer.browser->LastAddress(), QString("www.example.test"));
    }

    // Follows a favourite from registration to use and to the saved settings. Command19 switches
    // to a mode in which a favourite button stores the current page instead of opening its own.
    void registeringAFavourite()
    {
        ViewerFixture viewer;
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        frmSorenta& window = viewer.Start();
        // Drops any message shown during the start, since the whole list is compared further down.
        viewer.boxes.shown.clear();

        viewer.Button("Command19")->click();
        QCOMPARE(viewer.Button("Command19")->text(), QString("終了"));
        QVERIFY(viewer.Button("Command19")->isEnabled());
        for (int i = 0; i < 5; ++i)
            QVERIFY(viewer.Button(QStringLiteral("Command24_%1").arg(i))->isEnabled());
        // While a slot is being chosen the other controls are locked, but the address box stays
        // usable.
        QVERIFY(!viewer.Button("Command1")->isEnabled());
        QVERIFY(!viewer.Find<QListWidget>("List2")->isEnabled());
        QVERIFY(viewer.Find<QTextEdit>("Text1")->isEnabled());

        // Sets directly what the browser reports as its current page; registration takes the
        // address and title from there.
        viewer.browser->location = "http://www.example.test/t.html";
        viewer.browser->title = "T";
        viewer.Button("Command24_3")->click();
        QCOMPARE(window.FavouriteAddresses()[3], std::string("http://www.example.test/t.html"));
        QCOMPARE(viewer.Button("Command24_3")->toolTip(), QString("T"));
        // Slots count from 0 and captions from 1, so slot 3 keeps the caption "4" and the title
        // goes to the tool tip.
        QCOMPARE(viewer.Button("Command24_3")->text(), QString("4"));
        QCOMPARE(viewer.boxes.shown, QStringList{QString("「T」\r\nを登録しました")});
        // Registering ends the mode by itself: the caption returns to 変更 and the locked controls
        // come back.
        QCOMPARE(viewer.Button("Command19")->text(), QString("変更"));
        QVERIFY(viewer.Button("Command1")->isEnabled());

        // Moves the browser away first, so the next click shows that the slot opens its stored
        // address and no longer takes over the current one.
        viewer.browser->location = "elsewhere";
        viewer.Button("Command24_3")->click();
        QCOMPARE(viewer.browser->LastAddress(), QString("http://www.example.test/t.html"));

        // The settings are read after the window is closed, when the favourites must have been
        // saved.
        window.close();
        QCOMPARE(viewer.settings.ReadIniString("Past", "scurl-3", ""), std::string("http://www.example.test/t.html"));
        QCOMPARE(viewer.settings.ReadIniString("Past", "scname-3", ""), std::string("T"));
    }

    // With no current address, registering clears the slot, name included. The title "about:blank"
    // must not be kept as a name, or the slot would show a tool tip with nothing behind it.
    void registeringWhileNoPageIsShownEmptiesTheSlot()
    {
        ViewerFixture viewer;
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        WriteSetting(viewer.settings, SettingKey::FavouriteAddress1, "http://www.example.test/old.html");
        WriteSetting(viewer.settings, SettingKey::FavouriteName1, "old");
        frmSorenta& window = viewer.Start();
        viewer.boxes.shown.clear();
        viewer.browser->location.clear();
        viewer.browser->title = "about:blank";  // what the view's title reads with no page
        viewer.Button("Command19")->click();
        viewer.Button("Command24_1")->click();
        QCOMPARE(window.FavouriteAddresses()[1], std::string());
        QCOMPARE(viewer.Button("Command24_1")->toolTip(), QString());
        QCOMPARE(viewer.boxes.shown, QStringList{QString("「」\r\nを登録しました")});
        window.close();
        // The default "x" separates a name saved as empty from a key that is absent, which would
        // read back as "x".
        QCOMPARE(viewer.settings.ReadIniString("Past", "scname-1", "x"), std::string());
    }

    // A second press of Command19 leaves the mode, unlocks the controls and stores nothing.
    void editToggleEndsWithoutRegistering()
    {
        ViewerFixture viewer;
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        frmSorenta& window = viewer.Start();
        viewer.Button("Command19")->click();
        viewer.Button("Command19")->click();
        QCOMPARE(viewer.Button("Command19")->text(), QString("変更"));
        QVERIFY(viewer.Button("Command14")->isEnabled());
        // Stops before slot 4, which is filled by default with the news page of the listings site.
        for (int slot = 0; slot < 4; ++slot)
            QCOMPARE(window.FavouriteAddresses()[static_cast<std::size_t>(slot)], std::string());
    }

    // A click on an empty slot must not navigate to an empty address. It gives the browser the
    // focus and replaces whatever was typed in the box with the browser's current address.
    void emptyFavouriteOnlyRefocusesAndSyncs()
    {
        ViewerFixture viewer;
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        viewer.Start();
        viewer.Find<QTextEdit>("Text1")->setPlainText("typed");
        const int navigations = viewer.browser->NavigationCount();
        const int focus = viewer.browser->focusCount;
        viewer.Button("Command24_0")->click();
        QCOMPARE(viewer.browser->NavigationCount(), navigations);
        QCOMPARE(viewer.browser->focusCount, focus + 1);
        QCOMPARE(viewer.AddressBox(), viewer.browser->location);
    }

    // With nothing registered, slot 4 gets its address from the ListingsSite setting plus
    // /news/index.html, so a changed site moves the favourite with it.
    void defaultNewsFavouriteFollowsTheListingsSite()
    {
        ViewerFixture viewer;
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        WriteSetting(viewer.settings, SettingKey::ListingsSite, "http://127.0.0.1:9999");
        viewer.Start();
        QCOMPARE(viewer.Button("Command24_4")->toolTip(), QString("最新"));
        viewer.Button("Command24_4")->click();
        QCOMPARE(viewer.browser->LastAddress(), QString("http://127.0.0.1:9999/news/index.html"));
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the private slots. The
// .moc include after it is required because the Q_OBJECT class is defined in a source file and not
// in a header.
QTEST_MAIN(frmSorentaNavigationTest)
#include "frmSorentaNavigationTest.moc"
