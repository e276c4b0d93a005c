// The 通知 window and button: the hits of the notice list with their unseen marks and count, the
// rules' check after the window's import and its desktop notice, the rules' form, and the search
// window's 「この条件で通知」.
#include "dialogs/frmNotices.h"
#include "dialogs/frmSearch.h"
#include "model/SettingsKeys.h"
#include "programmes/StoredProgrammes.h"
#include "qtkit/Twips.h"
#include "rules/AnnouncedHits.h"
#include "rules/NoticeList.h"
#include "rules/Reminders.h"
#include "rules/RuleBook.h"
#include "support/PrivateSessionBus.h"
#include "support/RunProcess.h"
#include "support/ViewerFixture.h"
#include "support/WaitUntil.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>
#include <cstdlib>
#include <set>

using namespace sorenta;

namespace {

constexpr int kTimeoutMs = 30000;

// Builds a half-hour programme from 15 to 45 minutes past the given hour. The hour counts on from
// the broadcast day and may pass 23, so it is kept as given in hour while start and stop carry the
// calendar time.
Programme Show(const std::string& title, RegionIndex region, const Date& day, int hour)
{
    Programme programme;
    programme.region = region;
    programme.broadcastDate = day;
    programme.channel = "ＮＨＫ総合";
    programme.channelId = "nhk";
    programme.hour = hour;
    // Hour 26 of 2003/11/14 becomes 02:15 on 2003/11/15; the page name below still goes by the
    // 14th.
    programme.start = DateTime{CalendarDateOfHour(day, hour), hour % 24, 15};
    programme.stop = DateTime{CalendarDateOfHour(day, hour), hour % 24, 45};
    programme.title = title;
    programme.pageName = LocalPageName(0, region, day);
    return programme;
}

// What a command-line import leaves in the notice list: hits of a rule, unseen.
void ListHits(ViewerFixture& viewer, std::vector<Programme> programmes, const std::string& ruleText = "ドラマ")
{
    KeywordRule rule;
    rule.text = ruleText;
    std::vector<RuleHit> hits;
    for (Programme& programme : programmes)
        hits.push_back({std::move(programme), 0, true});
    // The clock's time marks the run. A later call with a later time counts as a newer run, whose
    // hits are listed first.
    QVERIFY(AddToNoticeList(viewer.folder.path(), hits, {{"rule-1", rule}}, viewer.clock.Now()));
}

// Opening is part of construction: the constructor presses the main window's button and then looks
// the window up among its children. The pointer is not owned, and two objects made for one viewer
// can refer to the same window.
struct NoticeWindow {
    explicit NoticeWindow(ViewerFixture& viewer)
    {
        viewer.Button("CommandNotice")->click();
        window = viewer.window->findChild<frmNotices*>("frmNotices");
    }
    template <typename T>
    T* Find(const QString& name) const
    {
        return window->findChild<T*>(name);
    }
    QTreeWidget* Hits() const { return Find<QTreeWidget>("hitList"); }
    // A row that is not there gives an empty list, so a comparison with the expected texts fails
    // instead of dereferencing null. Column order is mark, date, time, channel, title, region,
    // rule.
    QStringList Row(int row) const
    {
        QStringList texts;
        const QTreeWidgetItem* item = Hits()->topLevelItem(row);
        for (int column = 0; item != nullptr && column < Hits()->columnCount(); ++column)
            texts << item->text(column);
        return texts;
    }
    // Read from the list widget, so it tells what is displayed, while ReadKeywordRules in the
    // tests tells what is stored.
    QStringList Rules() const
    {
        QStringList texts;
        for (int i = 0; i < Find<QListWidget>("ruleList")->count(); ++i)
            texts << Find<QListWidget>("ruleList")->item(i)->text();
        return texts;
    }
    QString RuleStatus() const { return Find<QLabel>("ruleStatusLabel")->text(); }
    void Press(const QString& button) const { Find<QPushButton>(button)->click(); }

    frmNotices* window = nullptr;
};

// Sends the program's notices to a bus of the test's own while it lives.
class DesktopOfOurOwn {
public:
    // The members are ready before this body runs, so the bus has its address when the variable is
    // redirected.
    DesktopOfOurOwn()
    {
        // getenv gives null for an unset variable, which a std::string cannot take; the text is
        // copied because setenv may overwrite what the pointer refers to.
        const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        oldAddress_ = old ? old : "";
        ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_.Address().c_str(), 1);
    }
    // The body runs before the members are destroyed, so the old address is back before the
    // private bus goes.
    ~DesktopOfOurOwn() { ::setenv("DBUS_SESSION_BUS_ADDRESS", oldAddress_.c_str(), 1); }
    std::vector<RecordingNotificationServer::Notice> Notices() const { return server_.Notices(); }

private:
    // Declaration order counts: server_ is built from bus_.Address(), so bus_ must come first, and
    // it is destroyed after the server.
    PrivateSessionBus bus_;
    RecordingNotificationServer server_{bus_.Address()};
    std::string oldAddress_;
};

}  // namespace

class frmNoticesXvfbTest : public QObject {
    Q_OBJECT

private slots:
    void theButtonCountsTheUnseenHitsAndTheWindowListsThem()
    {
        // It is 20:00 on the 13th: the shows at 8 and 13 are over, the one at 21 and the one at
        // hour 26 of the next day are still to come.
        ViewerFixture viewer({{2003, 11, 13}, 20, 0});
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        viewer.StorePage(8, {2003, 11, 13});
        viewer.StorePage(25, {2003, 11, 14});
        // Found by an earlier run of the daily timer, one of them seen already.
        ListHits(viewer, {Show("朝ドラマ", 8, {2003, 11, 13}, 8), Show("夜ドラマ", 8, {2003, 11, 13}, 21),
                          Show("深夜ドラマ", 25, {2003, 11, 14}, 26)});
        // The programme is built anew here, so the identity must come out the same for equal
        // fields.
        QVERIFY(MarkNoticeSeen(viewer.folder.path(), HitIdentity(Show("朝ドラマ", 8, {2003, 11, 13}, 8))));
        frmSorenta& window = viewer.Start();
        QCOMPARE(viewer.Button("CommandNotice")->text(), QStringLiteral("通知 (2)"));

        NoticeWindow notices(viewer);
        QVERIFY(notices.window != nullptr && notices.window->isVisible());
        // One run's hits by their start; the unseen marked; opening counts all as seen.
        QCOMPARE(notices.Hits()->topLevelItemCount(), 3);
        QCOMPARE(notices.Row(0), (QStringList{"", "11/13(木)", "08:15", "ＮＨＫ総合", "朝ドラマ", "東京", "ドラマ"}));
        QCOMPARE(notices.Row(1).first(), QStringLiteral("新"));
        QCOMPARE(notices.Row(2), (QStringList{"新", "11/15(土)", "02:15", "ＮＨＫ総合", "深夜ドラマ", "大阪", "ドラマ"}));
        QVERIFY(notices.Hits()->topLevelItem(2)->font(4).bold());
        QVERIFY(!notices.Hits()->topLevelItem(0)->font(4).bold());
        QCOMPARE(viewer.Button("CommandNotice")->text(), QStringLiteral("通知"));
        // The stored list already counts the hits as seen, while the open window keeps the marks
        // it began with: two separate states.
        QCOMPARE(CountUnseen(ReadNoticeList(viewer.folder.path())), 0u);

        // A later command-line import adds a hit while the window is open: button and list follow,
        // the latest run's hits first.
        viewer.clock.Set({{2003, 11, 13}, 20, 1});
        // Written straight to the store, past the window, so button and list catch up in their own
        // time and are polled.
        ListHits(viewer, {Show("昼ドラマ", 8, {2003, 11, 13}, 13)});
        QVERIFY(WaitUntil([&] { return viewer.Button("CommandNotice")->text() == QStringLiteral("通知 (1)"); }, kTimeoutMs));
        QVERIFY(WaitUntil([&] { return notices.Hits()->topLevelItemCount() == 4; }, kTimeoutMs));
        QCOMPARE(notices.Row(0).mid(0, 5), (QStringList{"新", "11/13(木)", "13:15", "ＮＨＫ総合", "昼ドラマ"}));
        // Those marked at the opening keep their mark while the window stays open.
        QCOMPARE(notices.Row(3).first(), QStringLiteral("新"));

        // Choosing a hit shows its page at its hour, through the day and hour navigation, and marks it seen.
        notices.Hits()->setFocus();
        // The new hit on top has pushed the late show from row 2 to row 3.
        notices.Hits()->setCurrentItem(notices.Hits()->topLevelItem(3));
        QTest::keyClick(notices.Hits()->viewport(), Qt::Key_Return);
        QCOMPARE(window.ChosenRegion(), 25);
        // The page goes by the broadcast day, so the 14th and hour 26 are expected here, although
        // the row reads 11/15 02:15.
        QCOMPARE(window.ShownDate(), (Date{2003, 11, 14}));
        QCOMPARE(window.ShownHour(), 26);
        // The address jumps to L25, while the search for the title starts from L26.
        QCOMPARE(viewer.browser->LastAddress(), QString::fromStdString(viewer.PagePath(25, {2003, 11, 14})) + "#L25");
        QCOMPARE(viewer.browser->foundText, QStringLiteral("深夜ドラマ"));
        QCOMPARE(viewer.browser->foundFrom, QStringLiteral("L26"));
        QCOMPARE(notices.Row(3).first(), QString());
        // The one still counted is the hit at 13:15 that came while the window was open; the
        // others were counted as seen at the opening.
        QCOMPARE(viewer.Button("CommandNotice")->text(), QStringLiteral("通知 (1)"));
        notices.Hits()->setCurrentItem(notices.Hits()->topLevelItem(0));
        notices.Press("showHitButton");
        QCOMPARE(window.ShownHour(), 13);
        QCOMPARE(viewer.Button("CommandNotice")->text(), QStringLiteral("通知"));

        // 「5分前に通知」 on a hit that has not ended yet, and again to take it back; an ended one has none.
        auto* remind = notices.Find<QPushButton>("reminderButton");
        QVERIFY(remind->isVisible());
        QCOMPARE(remind->text(), QStringLiteral("5分前に通知"));
        const Programme late = Show("深夜ドラマ", 25, {2003, 11, 14}, 26);
        notices.Hits()->setCurrentItem(notices.Hits()->topLevelItem(3));
        remind->click();
        // A fresh ReminderBook is made from the folder, so this checks what was stored and not
        // what the window remembers.
        const std::optional<Reminder> reminder = ReminderBook(viewer.folder.path()).Find(late);
        QVERIFY(reminder.has_value());
        QCOMPARE(reminder->minutes, 5);
        QVERIFY(notices.Find<QLabel>("hitStatusLabel")->text().contains("5 分前に通知します"));
        remind->click();
        QVERIFY(!ReminderBook(viewer.folder.path()).Find(late).has_value());
        notices.Hits()->setCurrentItem(notices.Hits()->topLevelItem(0));  // 13:15, over at 20:00
        remind->click();
        QVERIFY(notices.Find<QLabel>("hitStatusLabel")->text().contains("もう終わっています"));
        QVERIFY(ReminderBook(viewer.folder.path()).All().empty());

        // Opened again: nothing is new.
        QTest::keyClick(notices.window, Qt::Key_Escape);
        QVERIFY(!notices.window->isVisible());
        NoticeWindow again(viewer);
        // Escape hid the window without destroying it; the button brings the same object back, now
        // with the marks gone.
        QCOMPARE(again.window, notices.window);
        for (int row = 0; row < 4; ++row)
            QCOMPARE(again.Row(row).first(), QString());
        QVERIFY(viewer.boxes.shown.isEmpty());
    }

    void theWindowsImportChecksTheRulesAndTellsTheDesktopOnce()
    {
        // Made before the viewer, so the session bus is already redirected when the window starts,
        // and it is put back after the viewer is gone.
        DesktopOfOurOwn desktop;
        ViewerFixture viewer({{2003, 11, 13}, 20, 0});
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        frmSorenta& window = viewer.Start();
        // The pages the import writes: those the sample site generates.
        const ProcessResult generated = RunProgram(
            "sample-site", {"generate-store", viewer.folder.path().string(), "--days", "2", "--today", "2003/11/13"});
        QVERIFY2(generated.status == 0, generated.err.c_str());
        // A rule for a programme of this evening in 東京, whose title no other programme has in its description.
        std::vector<Programme> programmes;
        ForEachStoredProgramme(viewer.folder.path(), viewer.settings, {8}, Date{2003, 11, 13}, std::nullopt,
                               [&](const Programme& programme) { programmes.push_back(programme); });
        std::string title;
        for (const Programme& candidate : programmes) {
            // Wanted is a show of the 13th starting at 21:00 or later, so not begun at 20:00. The
            // 9 is a length in bytes, three characters for Japanese text in UTF-8.
            if (candidate.broadcastDate != Date{2003, 11, 13} || candidate.start.hour < 21 || candidate.title.size() < 9)
                continue;
            // A programme that names the title in its description but not in its own title could
            // be a hit too and break the title check below.
            const bool onlyInTitles = std::none_of(programmes.begin(), programmes.end(), [&](const Programme& other) {
                return other.title.find(candidate.title) == std::string::npos
                       && other.description.find(candidate.title) != std::string::npos;
            });
            if (onlyInTitles) {
                title = candidate.title;
                break;
            }
        }
        QVERIFY(!title.empty());
        KeywordRule rule;
        rule.text = title;
        rule.regions = {8};
        QCOMPARE(AddKeywordRule(viewer.settings, rule), RuleWrite::Done);

        // wait() asks for one more signal than were there at its start, so it works for both runs
        // without clearing the spy.
        QSignalSpy checked(&window, &frmSorenta::ruleCheckEnded);
        // The second import meets the same pages and the same rule, which must not add or announce
        // the hits again.
        for (int run = 0; run < 2; ++run) {
            viewer.Button("Command1")->click();
            viewer.work.Release();
            QVERIFY(checked.wait(kTimeoutMs));
        }
        const std::vector<ListedHit> list = ReadNoticeList(viewer.folder.path());
        QVERIFY(!list.empty());
        for (const ListedHit& hit : list) {
            QCOMPARE(hit.programme.region, 8);
            QVERIFY(hit.programme.title.find(title) != std::string::npos);
        }
        // The notice window was not opened in this test, so the listed hits are all unseen and the
        // count equals the list's size.
        QCOMPARE(viewer.Button("CommandNotice")->text(), QStringLiteral("通知 (%1)").arg(list.size()));
        // One notice for the first run's hits; the second found nothing new.
        const auto notices = desktop.Notices();
        QCOMPARE(notices.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(notices[0].summary), QStringLiteral("%1 件の番組が見つかりました").arg(list.size()));
        QVERIFY(notices[0].body.find(title) != std::string::npos);
        QVERIFY(viewer.boxes.shown.isEmpty());
    }

    void rulesAreAddedChangedAndRemovedAndBadInputIsNamed()
    {
        ViewerFixture viewer;
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        viewer.Start();
        NoticeWindow notices(viewer);
        QVERIFY(notices.Rules().isEmpty());
        auto* text = notices.Find<QLineEdit>("ruleTextEdit");
        auto* time = notices.Find<QLineEdit>("ruleTimeEdit");

        struct Bad {
            QString text, time, message;
        };
        // Four inputs are refused: blank text made of a full-width and an ordinary space, a time
        // without an end, an hour of 30, and a minute of 60.
        for (const Bad& bad : {Bad{"　 ", "", "探す言葉を入れてください"},
                               Bad{"ニュース", "20:00", "時刻は 20:00-21:00 のように"},
                               Bad{"ニュース", "30:00-31:00", "時刻は 20:00-21:00 のように"},
                               Bad{"ニュース", "20:60-21:00", "時刻は 20:00-21:00 のように"}}) {
            text->setText(bad.text);
            time->setText(bad.time);
            notices.Press("addRuleButton");
            QVERIFY2(notices.RuleStatus().startsWith(bad.message), qPrintable(notices.RuleStatus()));
            QVERIFY(ReadKeywordRules(viewer.settings).empty());
        }

        // Regions, channel, weekdays and a time in full-width digits, as an input method types them.
        text->setText(QStringLiteral(" ニュース "));
        // Rows count from 0 and regions from 1: item 7 is region 8, item 26 is region 27.
        notices.Find<QListWidget>("ruleRegionList")->item(7)->setCheckState(Qt::Checked);
        notices.Find<QListWidget>("ruleRegionList")->item(26)->setCheckState(Qt::Checked);
        notices.Find<QLineEdit>("ruleChannelEdit")->setText(QStringLiteral("NHK"));
        notices.Find<QCheckBox>("ruleDay2")->setChecked(true);  // 月
        notices.Find<QCheckBox>("ruleDay4")->setChecked(true);  // 水
        time->setText(QStringLiteral("２０：００－２１：００"));
        notices.Press("addRuleButton");
        std::vector<StoredRule> stored = ReadKeywordRules(viewer.settings);
        QCOMPARE(stored.size(), std::size_t{1});
        KeywordRule expected;
        expected.text = "ニュース";
        expected.regions = {8, 27};
        expected.channel = "NHK";
        expected.weekdays = *ParseWeekdays("月水");
        // Parsed from ordinary digits, so equality below shows that the full-width entry was
        // understood as the same range. The spaces typed around the text are gone too.
        std::tie(expected.fromMinute, expected.toMinute) = *ParseTimeRange("20:00-21:00");
        QVERIFY(stored[0].rule == expected);
        QCOMPARE(notices.Rules(), QStringList{QString::fromStdString(DescribeRule(expected))});
        // The form still holds the rule just added, so a second press offers a duplicate, which is
        // refused and not stored.
        notices.Press("addRuleButton");
        QVERIFY(notices.RuleStatus().startsWith("同じ条件がすでにあります"));
        QCOMPARE(ReadKeywordRules(viewer.settings).size(), std::size_t{1});

        // Choosing a rule fills the form; 変更 replaces it, also with a range into the next morning.
        text->clear();
        time->clear();
        // Selecting the current row again would signal no change, so the selection is cleared
        // first to make the form fill anew.
        notices.Find<QListWidget>("ruleList")->setCurrentRow(-1);
        notices.Find<QListWidget>("ruleList")->setCurrentRow(0);
        QCOMPARE(text->text(), QStringLiteral("ニュース"));
        QCOMPARE(time->text(), QStringLiteral("20:00-21:00"));
        QVERIFY(notices.Find<QCheckBox>("ruleDay4")->isChecked());
        QVERIFY(!notices.Find<QCheckBox>("ruleDay1")->isChecked());
        QCOMPARE(notices.Find<QListWidget>("ruleRegionList")->item(26)->checkState(), Qt::Checked);
        // Hour 28 is 04:00 of the next morning, so the range runs two hours to 06:00. 28 is
        // accepted where 30 was refused above.
        time->setText(QStringLiteral("28:00-06:00"));
        notices.Press("changeRuleButton");
        stored = ReadKeywordRules(viewer.settings);
        QCOMPARE(stored.size(), std::size_t{1});
        std::tie(expected.fromMinute, expected.toMinute) = *ParseTimeRange("28:00-06:00");
        QVERIFY(stored[0].rule == expected);
        // Emptied so that the text checked below can come only from the stored rule.
        time->clear();
        notices.Find<QListWidget>("ruleList")->setCurrentRow(-1);
        notices.Find<QListWidget>("ruleList")->setCurrentRow(0);
        QCOMPARE(time->text(), QStringLiteral("28:00-06:00"));

        notices.Press("removeRuleButton");
        QVERIFY(ReadKeywordRules(viewer.settings).empty());
        QVERIFY(notices.Rules().isEmpty());
        QVERIFY(notices.RuleStatus().startsWith("条件を削除しました"));
        notices.Press("changeRuleButton");
        QVERIFY(notices.RuleStatus().startsWith("変更する条件を"));
    }

    void theSearchWindowAddsItsTextAsARule()
    {
        ViewerFixture viewer;
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        viewer.Start();
        // Opened before the search window, to check at the end that a rule added elsewhere appears
        // in it.
        NoticeWindow notices(viewer);
        viewer.Button("CommandSearch")->click();
        auto* search = viewer.window->findChild<frmSearch*>("frmSearch");
        QVERIFY(search != nullptr);
        auto* edit = search->findChild<QLineEdit*>("queryEdit");
        auto* button = search->findChild<QPushButton*>("noticeRuleButton");
        auto* status = search->findChild<QLabel*>("statusLabel");
        QVERIFY(!button->toolTip().isEmpty());

        edit->setText(QStringLiteral("　"));
        button->click();
        QCOMPARE(status->text(), QStringLiteral("通知の条件にする言葉を入れてください"));
        QVERIFY(ReadKeywordRules(viewer.settings).empty());

        // The chosen region limits the rule; 全地域 does not.
        search->findChild<QRadioButton*>("chosenRegionOption")->setChecked(true);
        edit->setText(QStringLiteral(" 大相撲 "));
        button->click();
        QVERIFY2(status->text().startsWith("通知の条件に加えました"), qPrintable(status->text()));
        search->findChild<QRadioButton*>("allRegionsOption")->setChecked(true);
        // The first press adds a rule without regions, which differs from the one limited to
        // region 8; the second repeats it and is refused. Two rules remain.
        button->click();
        button->click();
        QVERIFY(status->text().startsWith("同じ通知の条件がすでにあります"));
        const std::vector<StoredRule> stored = ReadKeywordRules(viewer.settings);
        QCOMPARE(stored.size(), std::size_t{2});
        QCOMPARE(stored[0].rule.text, std::string("大相撲"));
        QCOMPARE(stored[0].rule.regions, std::vector<RegionIndex>{8});
        QVERIFY(stored[1].rule.regions.empty());
        // The open 通知 window shows them.
        QCOMPARE(notices.Rules(), (QStringList{QString::fromStdString(DescribeRule(stored[0].rule)),
                                               QString::fromStdString(DescribeRule(stored[1].rule))}));
    }

    void theWindowKeepsItsPlaceAndSizeAndTabReachesEveryControl()
    {
        ViewerFixture viewer;
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        viewer.Start();
        {
            NoticeWindow notices(viewer);
            QVERIFY(QTest::qWaitForWindowExposed(notices.window));
            notices.window->resize(700, 520);
            notices.window->move(150, 120);
            // Under X11 a move is carried out by the window manager and reported later, so the new
            // place has to arrive before Escape closes the window and the stored place is read
            // back.
            QVERIFY(WaitUntil([&] { return notices.window->pos() == QPoint(150, 120); }, kTimeoutMs));
            QTest::keyClick(notices.window, Qt::Key_Escape);
        }
        // The settings keep twips, not pixels, so the expected numbers are converted in the same
        // way.
        QCOMPARE(ReadSettingNumber(viewer.settings, SettingKey::NoticeWindowWidth), PixelsToTwips(700));
        QCOMPARE(ReadSettingNumber(viewer.settings, SettingKey::NoticeWindowLeft), PixelsToTwips(150));

        // A window of the next start stands there at that size.
        viewer.Start();
        NoticeWindow notices(viewer);
        QVERIFY(QTest::qWaitForWindowExposed(notices.window));
        QCOMPARE(notices.window->size(), QSize(700, 520));
        QVERIFY(WaitUntil([&] { return notices.window->pos() == QPoint(150, 120); }, kTimeoutMs));

        const QStringList controls{"hitList",       "showHitButton",    "reminderButton",   "ruleList",        "addRuleButton",
                                   "changeRuleButton", "removeRuleButton", "ruleTextEdit",    "ruleRegionList",
                                   "ruleChannelEdit",  "ruleDay1",         "ruleDay2",        "ruleDay7",
                                   "ruleTimeEdit"};
        for (const QString& name : controls) {
            QWidget* control = notices.Find<QWidget>(name);
            QVERIFY2(control != nullptr, qPrintable(name));
            QVERIFY2(!control->toolTip().isEmpty(), qPrintable(name));
        }
        QVERIFY(!viewer.Button("CommandNotice")->toolTip().isEmpty());
        // Key focus works only in an active window, so the walk waits for that first.
        notices.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(notices.window));
        notices.Hits()->setFocus();
        std::set<QString> reached;
        // Forty steps are more than the 14 names looked for and leave room for further controls in
        // between; a set takes repeats when Tab comes round again.
        for (int step = 0; step < 40; ++step) {
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused != nullptr);
            reached.insert(focused->objectName());
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        for (const QString& name : controls)
            QVERIFY2(reached.contains(name), qPrintable(name));
    }
};

QTEST_MAIN(frmNoticesXvfbTest)
#include "frmNoticesXvfbTest.moc"
