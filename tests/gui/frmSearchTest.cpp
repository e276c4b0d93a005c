// The search window: its hits as they come, the settings it keeps, and the navigation of the main
// window that choosing a hit triggers.
#include "dialogs/frmSearch.h"
#include "model/SettingsKeys.h"
#include "text/CodePage932.h"
#include "support/ViewerFixture.h"
#include "support/WaitUntil.h"
#include "viewer/SearchWindowPlacement.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest>

#include <optional>
#include <vector>

using namespace sorenta;

namespace {

constexpr int kTimeoutMs = 30000;

// A page of the day with one row per hour: each cell holds the programmes given.
void StorePage(ViewerFixture& viewer, RegionIndex region, const Date& date,
               const std::vector<std::pair<int, std::string>>& rows)
{
    std::string page = "<table>";
    for (const auto& [hour, cell] : rows)
        page += "<tr><td align=\"center\"><A NAME=\"L" + std::to_string(hour) + "\">" + std::to_string(hour)
            + "<br>時</td><td>" + cell + "</td></tr>";
    page += "</table>";
    WriteFileBytes(HtmlFolder(viewer.folder.path()) / LocalPageName(0, region, date), Utf8ToCp932(page));
}

struct SearchWindow {
    explicit SearchWindow(ViewerFixture& viewer)
    {
        viewer.Button("CommandSearch")->click();
        window = viewer.window->findChild<frmSearch*>("frmSearch");
    }
    void Search(const QString& text, bool allRegions)
    {
        Option(allRegions)->setChecked(true);
        Edit()->setText(text);
        QTest::keyClick(Edit(), Qt::Key_Return);
        QVERIFY(WaitUntil([this] { return !window->IsSearching(); }, kTimeoutMs));
    }
    QLineEdit* Edit() const { return window->findChild<QLineEdit*>("queryEdit"); }
    QRadioButton* Option(bool allRegions) const
    {
        return window->findChild<QRadioButton*>(allRegions ? "allRegionsOption" : "chosenRegionOption");
    }
    QTreeWidget* List() const { return window->findChild<QTreeWidget*>("hitList"); }
    QString Status() const { return window->findChild<QLabel*>("statusLabel")->text(); }
    void Choose(int row) const
    {
        List()->setFocus();
        List()->setCurrentItem(List()->topLevelItem(row));
        QTest::keyClick(List()->viewport(), Qt::Key_Return);
    }
    QStringList Row(int row) const
    {
        QStringList texts;
        const QTreeWidgetItem* item = List()->topLevelItem(row);
        for (int column = 0; item != nullptr && column < 4; ++column)
            texts << item->text(column);
        return texts;
    }
    int Rows() const { return List()->topLevelItemCount(); }

    frmSearch* window = nullptr;
};

}  // namespace

class frmSearchTest : public QObject {
    Q_OBJECT

private slots:
    void listsTheHitsOfTheChosenRegionOrOfAll()
    {
        ViewerFixture viewer({{2003, 11, 13}, 20, 0});
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        StorePage(viewer, 8, {2003, 11, 13}, {{5, "朝のニュース"}, {21, "ＮＨＫニュース９"}});
        StorePage(viewer, 25, {2003, 11, 13}, {{6, "ﾆｭｰｽ大阪"}});
        StorePage(viewer, 8, {2003, 11, 14}, {{9, "ドラマ"}});
        viewer.Start();
        SearchWindow search(viewer);
        QVERIFY(search.window != nullptr);
        QVERIFY(search.window->isVisible());

        search.Search(QStringLiteral("  ニュース "), false);
        QCOMPARE(search.Rows(), 2);
        QCOMPARE(search.Row(0), (QStringList{"2003/11/13(木)", "5時", "東京", "朝のニュース"}));
        QCOMPARE(search.Row(1), (QStringList{"2003/11/13(木)", "21時", "東京", "ＮＨＫニュース９"}));

        search.Search(QStringLiteral("ニュース"), true);
        QCOMPARE(search.Rows(), 3);
        QCOMPARE(search.Row(1), (QStringList{"2003/11/13(木)", "6時", "大阪", "ﾆｭｰｽ大阪"}));
        QVERIFY(search.Status().contains("3 件"));

        search.Search(QStringLiteral("映画"), true);
        QCOMPARE(search.Rows(), 0);
        QVERIFY(search.Status().contains("見つかりませんでした"));
        search.Search(QStringLiteral("　"), true);
        QCOMPARE(search.Rows(), 0);
        QVERIFY(!search.window->IsSearching());

        // The text and the region choice are kept; Esc closes the window.
        search.Search(QStringLiteral("ドラマ"), true);
        QTest::keyClick(search.window, Qt::Key_Escape);
        QVERIFY(!search.window->isVisible());
        QCOMPARE(ReadSettingText(viewer.settings, SettingKey::SearchText), std::string("ドラマ"));
        QVERIFY(ReadSettingTruth(viewer.settings, SettingKey::SearchAllRegions));
        frmSearch again(viewer.folder.path(), viewer.settings, [] { return 8; },
                        [](const SearchHit&, const std::string&) { return QString(); });
        QCOMPARE(again.findChild<QLineEdit*>("queryEdit")->text(), QStringLiteral("ドラマ"));
        QVERIFY(again.findChild<QRadioButton*>("allRegionsOption")->isChecked());
    }

    void hitsInAProgrammeShowItsStartAndChannel()
    {
        ViewerFixture viewer({{2003, 11, 13}, 20, 0});
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        const std::string page =
            "<table><tr><td>時</td><td><img src=\"../image/aa.gif\" alt=\"Ａテレビ\"></td><td>Ｂ放送 特選</td></tr>"
            "<tr><td><a name=\"L21\">21</a>時</td><td>21:00 夜のドラマ<br>21:30 ニュース<br>特選の天気</td><td>↓ 特選</td></tr>"
            "<tr><td><a name=\"L25\">25</a>時</td><td>↓</td><td>1:15 深夜の特選映画</td></tr></table>";
        WriteFileBytes(HtmlFolder(viewer.folder.path()) / LocalPageName(0, 8, {2003, 11, 13}), Utf8ToCp932(page));
        frmSorenta& window = viewer.Start();
        // 「この番組を検索」: the window opens with the text and searches.
        window.SearchFor(QStringLiteral("特選"));
        SearchWindow search(viewer);
        QCOMPARE(search.Edit()->text(), QStringLiteral("特選"));
        QVERIFY(WaitUntil([&] { return !search.window->IsSearching() && search.Rows() == 4; }, kTimeoutMs));
        const auto programmeOf = [&](int row) { return search.List()->topLevelItem(row)->text(4); };
        QVERIFY(WaitUntil([&] { return !programmeOf(3).isEmpty(); }, kTimeoutMs));
        QCOMPARE(search.Row(1).at(1), QString("21時"));
        // The heading and a cell that starts no programme lie in none; of a cell's two programmes, the
        // one whose text holds the hit.
        const QStringList expected{"", "21:30 Ａテレビ", "", "25:15 Ｂ放送 特選"};
        for (int row = 0; row < 4; ++row)
            QCOMPARE(programmeOf(row), expected[row]);
    }

    void choosingAHitShowsItsPageAtItsHour()
    {
        ViewerFixture viewer({{2003, 11, 13}, 20, 0});
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        StorePage(viewer, 8, {2003, 11, 13}, {{5, "朝の番組"}});
        StorePage(viewer, 25, {2003, 11, 14}, {{26, "深夜のｱﾆﾒ"}});
        frmSorenta& window = viewer.Start();
        SearchWindow search(viewer);
        search.Search(QStringLiteral("アニメ"), true);
        QCOMPARE(search.Rows(), 1);

        // Enter on the current hit, as a double click would.
        search.Choose(0);
        QCOMPARE(window.ChosenRegion(), 25);
        QCOMPARE(window.ShownDate(), (Date{2003, 11, 14}));
        QCOMPARE(window.ShownHour(), 26);
        // The day and hour navigation's address: the hour's row anchor is L25 for hour 26.
        QCOMPARE(viewer.browser->LastAddress(), QString::fromStdString(viewer.PagePath(25, {2003, 11, 14})) + "#L25");
        // The mark: the text as the page writes it, in the hit's own cell (the second of the page).
        QCOMPARE(viewer.browser->foundText, QStringLiteral("ｱﾆﾒ"));
        QCOMPARE(viewer.browser->foundCell, 1);
        QCOMPARE(viewer.browser->foundFrom, QStringLiteral("L26"));
        QCOMPARE(viewer.LabelText("Label1"), QString("25"));
        QCOMPARE(viewer.LabelText("Label2"), QString("大阪"));
        // Hour 26 is 2:00 of the next calendar day.
        QCOMPARE(viewer.LabelText("Label4"), QString("2003/11/15"));
        QCOMPARE(viewer.LabelText("Label6"), QString("(土)"));
        // The region list shows the region, and the day buttons are those of its pages.
        QCOMPARE(viewer.Find<QListWidget>("List2")->currentRow(), 24);
        QVERIFY(viewer.Button("Command5_2")->isEnabled());   // 11/14
        QVERIFY(!viewer.Button("Command5_1")->isEnabled());  // 11/13 has no page of 大阪
        // The shown day's button is marked.
        QVERIFY(viewer.Button("Command5_2")->isChecked());
        QVERIFY(!viewer.Button("Command5_1")->isChecked());

        // A hit of the shown region and another day keeps the region.
        search.Search(QStringLiteral("朝の番組"), true);
        QCOMPARE(search.Rows(), 1);
        search.List()->setCurrentItem(search.List()->topLevelItem(0));
        emit search.List()->itemActivated(search.List()->currentItem(), 0);
        QCOMPARE(window.ChosenRegion(), 8);
        QCOMPARE(window.ShownHour(), 5);
        QVERIFY(viewer.Button("Command5_1")->isChecked());
        QCOMPARE(viewer.browser->LastAddress(), QString::fromStdString(viewer.PagePath(8, {2003, 11, 13})) + "#L4");
    }

    void aHitChosenDuringAnImportWaitsForItsEnd()
    {
        ViewerFixture viewer({{2003, 11, 13}, 20, 0});
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        StorePage(viewer, 8, {2003, 11, 13}, {{5, "朝の番組"}, {21, "夜の番組"}, {22, "夜の映画"}});
        frmSorenta& window = viewer.Start();
        SearchWindow search(viewer);
        search.Search(QStringLiteral("夜の映画"), false);
        QCOMPARE(search.Rows(), 1);
        QSignalSpy ended(&window, &frmSorenta::importRunEnded);
        viewer.Button("Command1")->click();
        QVERIFY(window.WorkRunning());
        const int navigations = viewer.browser->NavigationCount();
        search.Choose(0);
        QVERIFY(search.Status().contains("終わると、選んだ番組を表示します"));
        QCOMPARE(viewer.browser->NavigationCount(), navigations);
        viewer.work.Release();
        QVERIFY(ended.wait(kTimeoutMs));
        // The run's end shows the present hour; the hit waiting comes after it.
        QCOMPARE(window.ShownHour(), 22);
        QCOMPARE(viewer.browser->foundText, QStringLiteral("夜の映画"));
        QCOMPARE(viewer.browser->foundCell, 5);
    }

    void closingTheWindowDuringASearchDoesNotWaitForIt()
    {
        ViewerFixture viewer({{2003, 11, 13}, 20, 0});
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        std::string cells;
        for (int i = 0; i < 200; ++i)
            cells += "番組 ";
        for (int day = 0; day < 20; ++day)
            for (RegionIndex region = 1; region <= 47; ++region)
                StorePage(viewer, region, Date{2003, 11, 1}.AddDays(day), {{5, cells}, {6, cells}});
        viewer.Start();
        {
            SearchWindow search(viewer);
            search.Option(true)->setChecked(true);
            search.Edit()->setText(QStringLiteral("番組"));
            search.window->StartSearch();
            QVERIFY(search.window->IsSearching());
            // Gone at once, with its worker still busy: nothing it finds reaches the window.
            delete search.window;
        }
        QVERIFY(viewer.window->findChild<frmSearch*>("frmSearch") == nullptr);
        SearchWindow again(viewer);
        again.Search(QStringLiteral("存在しない"), true);
        QCOMPARE(again.Rows(), 0);
    }

    void aNewSearchStopsTheRunningOne()
    {
        ViewerFixture viewer({{2003, 11, 13}, 20, 0});
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, "8");
        std::string cells;
        for (int i = 0; i < 200; ++i)
            cells += "番組 ";
        for (int day = 0; day < 30; ++day)
            for (RegionIndex region = 1; region <= 47; region += 2)
                StorePage(viewer, region, Date{2003, 11, 1}.AddDays(day), {{5, cells}, {6, cells}, {7, cells}, {8, cells}, {9, cells}});
        viewer.Start();
        SearchWindow search(viewer);
        search.Option(true)->setChecked(true);
        search.Edit()->setText(QStringLiteral("番組"));
        search.window->StartSearch();
        // At once a second search, whose hits alone are listed: the stopped run hands the window
        // nothing more, and what it had queued is dropped.
        search.Search(QStringLiteral("存在しない"), true);
        QCOMPARE(search.Rows(), 0);
        QVERIFY(search.Status().contains("見つかりませんでした"));
        // A search of everything stops at the most the list shows.
        search.Search(QStringLiteral("番組"), true);
        QCOMPARE(search.Rows(), frmSearch::kMaxHits);
        QVERIFY(search.Status().contains("最初の"));
    }

    void theSearchWindowStepsAsideOfAHitItCovers()
    {
        const QRect screen(0, 0, 1600, 1000);
        struct Case {
            QRect window;
            QRect hit;
            std::optional<QPoint> place;
        };
        const std::vector<Case> cases = {
            {{400, 300, 760, 480}, {100, 100, 50, 20}, std::nullopt},          // covers nothing
            {{400, 300, 760, 480}, {600, 400, 200, 30}, QPoint(400, 438)},     // below, the shortest step
            {{400, 500, 760, 480}, {600, 900, 200, 30}, QPoint(400, 412)},     // no room below: above
            {{400, 300, 760, 480}, {500, 0, 100, 1000}, QPoint(608, 300)},     // a tall hit: to its right
            {{400, 300, 760, 480}, {0, 0, 1600, 1000}, std::nullopt},          // no place fits
        };
        for (const Case& c : cases) {
            const std::optional<QPoint> place = PlaceClearOf(c.window, c.hit, screen);
            QCOMPARE(place.has_value(), c.place.has_value());
            if (place) {
                QCOMPARE(*place, *c.place);
                QVERIFY(!QRect(*place, c.window.size()).intersects(c.hit));
                QVERIFY(screen.contains(QRect(*place, c.window.size())));
            }
        }
    }
};

QTEST_MAIN(frmSearchTest)
#include "frmSearchTest.moc"
