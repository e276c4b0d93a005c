// The 今・次 window over the sample site's store (three days from 2003/11/12) at fixed moments,
// against the schedules the site served: now and next across 5:00, the last programme of a day, a film
// of the night before that runs on past 5:00 (a store of its own), a day that is not stored, a change
// of region, the new and last episodes, a choice, its place and size.
#include "Programmes.h"
#include "model/ListingStore.h"
#include "model/SettingsKeys.h"
#include "model/ViewerState.h"
#include "qtkit/Twips.h"
#include "support/RunProcess.h"
#include "support/TempFolder.h"
#include "support/WaitUntil.h"
#include "text/CodePage932.h"
#include "viewer/NowNextWindow.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>
#include <array>
#include <fstream>

using namespace sorenta;

namespace {

// Upper limit for one read of the store, not a delay: the wait ends as soon as the window stops
// reading.
constexpr int kGenerousMs = 60000;
const Date kFirst{2003, 11, 12};
const Date kLast{2003, 11, 14};

// Minutes count from the midnight that opens the broadcast day and run past 24:00, so the hour
// wraps: 28 * 60 + 45 = 1725 gives 28 % 24 and "4:45". The hour is not padded, the minute is.
QString ClockText(int minute) { return QStringLiteral("%1:%2").arg(minute / 60 % 24).arg(minute % 60, 2, 10, QLatin1Char('0')); }

QString Row(const QString& channel, const QString& which, const site::Programme* p)
{
    // A missing programme still gives a row, so the rows stay in pairs and a comparison shows
    // which channel lacks one.
    if (p == nullptr)
        return channel + "|" + which + "||（なし）";
    // The broadcast day ends at 29:00, so a longer programme is cut there: one from 28:30 of 60
    // minutes reads "4:30～5:00".
    return channel + "|" + which + "|" + ClockText(p->start) + "～" + ClockText(std::min(p->start + p->length, 29 * 60)) + "|"
        + QString::fromStdString(p->title);
}

// The rows for a region at a minute of a broadcast day: per channel the programme on air and the next
// one, which after the day's last is the next day's first where that day is stored.
QStringList ExpectedRows(RegionIndex region, const Date& day, int minute)
{
    QStringList rows;
    const std::vector<site::Channel> channels = site::ChannelsOf(region);
    for (std::size_t c = 0; c < channels.size(); ++c) {
        const std::vector<site::Programme> today = site::ScheduleOf(region, day, static_cast<int>(c));
        // Fetched whether or not that day is in the store; the comparison with kLast below decides
        // if it counts.
        const std::vector<site::Programme> tomorrow = site::ScheduleOf(region, day.AddDays(1), static_cast<int>(c));
        // Both pointers lead into today and tomorrow, which last for one turn of the loop; Row
        // copies what it needs into a string before they go.
        const site::Programme* current = nullptr;
        const site::Programme* next = nullptr;
        for (std::size_t i = 0; i < today.size(); ++i) {
            // The start belongs to the programme and the end does not, so at 20:00 sharp a
            // programme ending then is over and the one beginning then is current.
            if (today[i].start <= minute && minute < today[i].start + today[i].length) {
                current = &today[i];
                // Three cases: a later programme of the same day, the first one of the following
                // day if that day is stored, or none. On 2003/11/14 the following day lies past
                // kLast, so the last programme has no next.
                next = i + 1 < today.size() ? &today[i + 1] : (day.AddDays(1) <= kLast ? &tomorrow.front() : nullptr);
            }
        }
        const QString name = QString::fromStdString(channels[c].name);
        // The channel's name stands only in the 今 row; the 次 row below it has an empty first
        // column.
        rows << Row(name, "今", current) << Row(QString(), "次", next);
    }
    return rows;
}

QStringList Rows(const QTreeWidget* list)
{
    // Joins the columns with the same separator as Row, so the two lists compare directly. Column
    // 3 is left out because it holds the progress bar, a widget and not text.
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        rows << item->text(0) + "|" + item->text(1) + "|" + item->text(2) + "|" + item->text(4);
    }
    return rows;
}

// A window over the store with a clock and region of the test's.
struct Harness {
    explicit Harness(const std::filesystem::path& folder, DateTime now, RegionIndex shownRegion = 8)
        : settings(SettingsFilePath(folder)), clock(now), region(shownRegion)
    {
        // The region is handed over as a function that reads the member at each call, so a test
        // can change harness.region on a living window. Choices and import requests are only
        // recorded; no import runs and the store stays as it is.
        window = std::make_unique<NowNextWindow>(
            folder, settings, clock, [this] { return region; },
            [this](const Programme& programme) {
                chosen.push_back(programme);
                return QString();
            },
            [this] { ++imports; });
    }
    bool ShowAndRead()
    {
        window->show();
        return Settled();
    }
    bool Settled()
    {
        // False when the time runs out, so callers wrap it in QVERIFY before they look at the
        // lists.
        return WaitUntil([&] { return !window->IsReading(); }, kGenerousMs);
    }
    QTreeWidget* List(const char* name) const { return window->findChild<QTreeWidget*>(name); }
    QString Status() const { return window->findChild<QLabel*>("statusLabel")->text(); }

    SettingsFile settings;
    FixedClock clock;
    RegionIndex region;
    std::vector<Programme> chosen;
    int imports = 0;
    // Declared last and so destroyed first, while the members its callbacks reach still exist.
    std::unique_ptr<NowNextWindow> window;
};

}  // namespace

// The tests share one generated store, and with it one settings file in the same folder; the test
// of the film past 5:00 builds a folder of its own.
class NowNextWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Runs once before the tests. If the comparison of the status fails here, Qt Test runs
        // none of them, since they would have no store to read.
        const ProcessResult generated =
            RunProgram("sample-site", {"generate-store", folder_.path().string(), "--days", "3", "--today", "2003/11/13"});
        QCOMPARE(generated.status, 0);
    }

    void nowAndNextFollowTheClockAcrossFiveOClock()
    {
        Harness harness(folder_.path(), {{2003, 11, 13}, 20, 0});
        QVERIFY(harness.ShowAndRead());
        QTreeWidget* list = harness.List("nowNextList");
        QCOMPARE(Rows(list), ExpectedRows(8, {2003, 11, 13}, 20 * 60));
        QCOMPARE(harness.window->windowTitle(), QString("今・次 — 東京"));
        QVERIFY(harness.Status().contains("2003/11/13(木) 20:00 現在"));
        // isHidden asks about the button's own state, so it would not be satisfied by a button
        // that is merely out of sight with its parent.
        QVERIFY(harness.window->findChild<QPushButton*>("importButton")->isHidden());
        // The bar of the first channel's programme: how far it has run.
        auto* bar = qobject_cast<QProgressBar*>(list->itemWidget(list->topLevelItem(0), 3));
        QVERIFY(bar != nullptr);
        const site::Programme* first = nullptr;
        for (const site::Programme& p : site::ScheduleOf(8, {2003, 11, 13}, 0))
            if (p.start <= 20 * 60 && 20 * 60 < p.start + p.length)
                first = &p;
        // The bar counts in thousandths, rounded down: a programme of 60 minutes begun at 19:30
        // stands at 30 * 1000 / 60 = 500 at 20:00, with 30 minutes left in its text.
        QCOMPARE(bar->value(), (20 * 60 - first->start) * 1000 / first->length);
        QCOMPARE(bar->text(), QStringLiteral("残り%1分").arg(first->start + first->length - 20 * 60));

        // Moments, in order: one of the small hours, which belong to the day before (whose evening
        // programmes run on); the last minute of that day, whose next programmes are the next day's
        // first; 5:00, the next broadcast day; the last minute of the last stored day, with nothing after.
        const struct {
            DateTime at;
            Date day;
            // Counted from the midnight of day, not of at: 4:59 on the 14th is 24 + 4 = 28 hours
            // and 59 minutes into the 13th.
            int minute;
        } moments[] = {
            {{{2003, 11, 14}, 4, 45}, {2003, 11, 13}, 28 * 60 + 45},
            {{{2003, 11, 14}, 4, 59}, {2003, 11, 13}, 28 * 60 + 59},
            {{{2003, 11, 14}, 5, 0}, {2003, 11, 14}, 5 * 60},
            {{{2003, 11, 15}, 4, 59}, {2003, 11, 14}, 28 * 60 + 59},
        };
        for (const auto& moment : moments) {
            // The clock has to move before FollowClock, which works from it, and the rows are
            // compared only once any read this starts has ended.
            harness.clock.Set(moment.at);
            harness.window->FollowClock();
            QVERIFY(harness.Settled());
            QCOMPARE(Rows(list), ExpectedRows(8, moment.day, moment.minute));
        }
    }

    void aProgrammeOfTheNightBeforeRunsOnPastFive()
    {
        // Two channels; on 11/12 the first shows a film from 28:30 that its channel's first programme
        // of 11/13, at 5:30, ends.
        TempFolder store;
        std::filesystem::create_directories(HtmlFolder(store.path()));
        // Writes one day's page: a head row with the two channels, then a row per hour. The hour
        // serves both as the row's anchor, such as L28, and as its visible label.
        const auto page = [&](const Date& day, const std::vector<std::array<std::string, 3>>& rows) {
            std::string html = "<table><tr><td>時</td><td><IMG SRC=\"../image/kokyo1.gif\" alt=\"公共総合\"><br>公共総合</td>"
                               "<td><IMG SRC=\"../image/sakura.gif\" alt=\"さくらテレビ\"><br>さくらテレビ</td></tr>\n";
            for (const auto& [hour, first, second] : rows)
                html += "<tr><td><A NAME=\"L" + hour + "\">" + hour + "<br>時</td><td><div>" + first + "</div></td><td><div>" + second
                    + "</div></td></tr>\n";
            html += "</table>";
            // The stream is a temporary, closed at the end of the statement, so the page is
            // complete on disk before a window reads it. Binary mode keeps the converted bytes as
            // they are. The 8 is the region a Harness shows by default.
            std::ofstream(HtmlFolder(store.path()) / LocalPageName(0, 8, day), std::ios::binary) << Utf8ToCp932(html);
        };
        // Rows are numbered by broadcast hour while the cells give clock time: 4:30 in row 28 is
        // 4:30 in the morning of 11/13.
        page({2003, 11, 12}, {{"5", "5:00 朝", "5:00 朝の番組"}, {"28", "4:30 深夜映画", "4:00 通販"}});
        page({2003, 11, 13}, {{"5", "5:30 おはよう", "5:00 朝の情報"}, {"6", "6:00 ニュース", "6:00 ドラマ"}});

        Harness harness(store.path(), {{2003, 11, 13}, 5, 10});
        QVERIFY(harness.ShowAndRead());
        QTreeWidget* list = harness.List("nowNextList");
        // At 5:10 the first channel is still in the film from 4:30, which おはよう ends at 5:30. On
        // the second channel 通販 gives way to 朝の情報 at 5:00. ドラマ has nothing after it on its page,
        // so it runs to the end of the day at 5:00.
        QCOMPARE(Rows(list), (QStringList{"公共総合|今|4:30～5:30|深夜映画", "|次|5:30～6:00|おはよう",
                                          "さくらテレビ|今|5:00～6:00|朝の情報", "|次|6:00～5:00|ドラマ"}));
        // Chosen, it shows the night before's page at 28.
        list->setCurrentItem(list->topLevelItem(0));
        QTest::keyClick(list->viewport(), Qt::Key_Return);
        QCOMPARE(harness.chosen.size(), std::size_t{1});
        QCOMPARE(harness.chosen[0].broadcastDate, (Date{2003, 11, 12}));
        QCOMPARE(harness.chosen[0].hour, 28);
    }

    void aDayNotStoredSaysSoAndOffersTheImport()
    {
        // Two days after the last stored one, so there is no page to read.
        Harness harness(folder_.path(), {{2003, 11, 16}, 12, 0});
        QVERIFY(harness.ShowAndRead());
        QCOMPARE(harness.List("nowNextList")->topLevelItemCount(), 0);
        QCOMPARE(harness.Status(), QString("2003/11/16 の東京の番組表は取り込まれていません。「取込む」で取り込めます"));
        auto* import = harness.window->findChild<QPushButton*>("importButton");
        QVERIFY(import->isVisible());
        QVERIFY(!import->toolTip().isEmpty());
        import->click();
        QCOMPARE(harness.imports, 1);

        // Another region, whose day is stored: its channels, and the button goes.
        harness.clock.Set({{2003, 11, 13}, 20, 0});
        harness.region = 13;
        // Clock and region are both changed first, because this call makes the window read again
        // with whatever they then say.
        harness.window->StoreChanged();
        QVERIFY(harness.Settled());
        QCOMPARE(Rows(harness.List("nowNextList")), ExpectedRows(13, {2003, 11, 13}, 20 * 60));
        QVERIFY(import->isHidden());
        QCOMPARE(harness.window->windowTitle(), "今・次 — " + QString::fromStdString(std::string(RegionAt(13).DisplayName)));
    }

    void newAndLastEpisodesOfTheStoredDaysFromTodayOn()
    {
        Harness harness(folder_.path(), {{2003, 11, 13}, 20, 0});
        QVERIFY(harness.ShowAndRead());
        QStringList expected;
        struct Entry {
            // Sort key only; the row's text carries the date and time in a form that does not sort
            // across midnight.
            int order;
            QString row;
        };
        std::vector<Entry> entries;
        const std::vector<site::Channel> channels = site::ChannelsOf(8);
        // The store also holds the 12th, but the list begins with today, the 13th, so that day's
        // marks must not appear.
        for (const Date& day : {Date{2003, 11, 13}, Date{2003, 11, 14}}) {
            const int dayIndex = day == Date{2003, 11, 13} ? 0 : 1;
            for (std::size_t c = 0; c < channels.size(); ++c) {
                for (const site::Programme& p : site::ScheduleOf(8, day, static_cast<int>(c))) {
                    QStringList marks;
                    for (const site::MarkImage& mark : p.marks)
                        if (mark.alt == "新" || mark.alt == "終")
                            marks << QString::fromUtf8(mark.alt.data(), static_cast<qsizetype>(mark.alt.size()));
                    if (marks.isEmpty())
                        continue;
                    // The date shown is the calendar's: a programme at 25:30 of the 13th is listed
                    // under the 14th at 1:30.
                    const Date date = p.start >= 24 * 60 ? day.AddDays(1) : day;
                    const QString dateText = QStringLiteral("%1/%2(%3)")
                                                 .arg(date.month, 2, 10, QLatin1Char('0'))
                                                 .arg(date.day, 2, 10, QLatin1Char('0'))
                                                 .arg(QString::fromStdString(WeekdayName(date.Weekday())));
                    // Orders by day, then start, then channel. Starts stay below 29 * 60 = 1740,
                    // so days cannot mix: 20:00 on the first day in channel 3 gives 1200 * 100 + 3
                    // = 120003, and 5:00 on the second in channel 0 gives 2040 * 100 = 204000. The
                    // factor 100 leaves room for channel indexes up to 99.
                    entries.push_back({(dayIndex * 29 * 60 + p.start) * 100 + static_cast<int>(c),
                                       dateText + "|" + ClockText(p.start) + "～" + ClockText(std::min(p.start + p.length, 29 * 60)) + "|"
                                           + QString::fromStdString(channels[c].name) + "|" + marks.join("・") + "|"
                                           + QString::fromStdString(p.title)});
                }
            }
        }
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
        for (const Entry& entry : entries)
            expected << entry.row;
        // Keeps the comparison from passing on two empty lists, and makes sure the third row,
        // chosen below, exists.
        QVERIFY(expected.size() > 3);  // the site marks some in every store
        QTreeWidget* list = harness.List("seriesList");
        QStringList shown;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list->topLevelItem(i);
            shown << item->text(0) + "|" + item->text(1) + "|" + item->text(2) + "|" + item->text(3) + "|" + item->text(4);
        }
        QCOMPARE(shown, expected);

        // Enter on one shows its page at its hour.
        auto* pages = harness.window->findChild<QTabWidget*>("nowNextPages");
        // The series list is on the second page; until that page is current the list is hidden and
        // cannot take the focus.
        pages->setCurrentIndex(1);
        list->setFocus();
        list->setCurrentItem(list->topLevelItem(2));
        QTest::keyClick(list->viewport(), Qt::Key_Return);
        QCOMPARE(harness.chosen.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(harness.chosen[0].title), list->topLevelItem(2)->text(4));
        QCOMPARE(harness.chosen[0].region, 8);
        // Hours before 5:00 belong to the broadcast day before: a start at 1:30 has hour 25, one
        // at 20:00 keeps 20.
        QCOMPARE(harness.chosen[0].hour, (harness.chosen[0].start.hour < 5 ? 24 : 0) + harness.chosen[0].start.hour);
    }

    void everyControlIsReachedWithTabAndSaysWhatItDoes()
    {
        Harness harness(folder_.path(), {{2003, 11, 16}, 12, 0});  // not stored: the button is shown
        QVERIFY(harness.ShowAndRead());
        // The walk below follows the application's focus widget, which exists only while one of
        // its windows is active.
        harness.window->activateWindow();
        QSet<QString> reached;
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : harness.window.get(), Qt::Key_Tab);
            if (QWidget* focused = QApplication::focusWidget()) {
                // The focus may rest on an unnamed inner widget, such as the tab bar, so every
                // named parent below the window counts as reached too.
                for (QWidget* w = focused; w != nullptr && w != harness.window.get(); w = w->parentWidget())
                    if (!w->objectName().isEmpty())
                        reached.insert(w->objectName());
            }
        }
        // seriesList is missing here because its page is not the current one and Tab passes over
        // hidden widgets; its tooltip is checked below all the same.
        for (const char* name : {"nowNextPages", "nowNextList", "importButton"})
            QVERIFY2(reached.contains(name), name);
        for (const char* name : {"nowNextPages", "nowNextList", "seriesList", "importButton"})
            QVERIFY2(!harness.window->findChild<QWidget*>(name)->toolTip().isEmpty(), name);
    }

    void theWindowKeepsItsPlaceAndSize()
    {
        // Kept outside the block, since the first window is gone before the second is compared
        // with it.
        QPoint placed;
        {
            Harness harness(folder_.path(), {{2003, 11, 13}, 20, 0});
            QVERIFY(harness.ShowAndRead());
            harness.window->setGeometry(QRect(QPoint(150, 120), QSize(700, 450)));
            QCoreApplication::processEvents();
            // Read back and not assumed to be 150, 120: setGeometry places the area inside the
            // frame, while pos includes the frame. The events are processed first so that the move
            // has taken effect.
            placed = harness.window->pos();
            harness.window->close();
            // The settings hold twips, and they have to be written by the time close returns.
            QCOMPARE(ReadSettingNumber(harness.settings, SettingKey::NowNextWidth), PixelsToTwips(700));
            QCOMPARE(ReadSettingNumber(harness.settings, SettingKey::NowNextHeight), PixelsToTwips(450));
        }
        // Reads the same settings file as the first window. It is never shown, so size and place
        // must already be restored when the window is built.
        Harness again(folder_.path(), {{2003, 11, 13}, 20, 0});
        QCOMPARE(again.window->size(), QSize(700, 450));
        QCOMPARE(again.window->pos(), placed);
    }

private:
    TempFolder folder_;
};

QTEST_MAIN(NowNextWindowTest)
#include "NowNextWindowTest.moc"
