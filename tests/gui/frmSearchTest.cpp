// The search window: its hits as they come, the settings it keeps, and the navigation of the main
// window that choosing a hit triggers.
#include "dialogs/frmSearch.h"
#include "model/SettingsKeys.h"
#include "text/CodePage932.h"
#include "support/ViewerFixture.h"
#include "support/WaitUntil.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest>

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
        window->Option1[allRegions ? 1 : 0]->setChecked(true);
        window->Text1->setText(text);
        QTest::keyClick(window->Text1, Qt::Key_Return);
        QVERIFY(WaitUntil([this] { return !window->IsSearching(); }, kTimeoutMs));
    }
    QStringList Row(int row) const
    {
        QStringList texts;
        const QTreeWidgetItem* item = window->List1->topLevelItem(row);
        for (int column = 0; item != nullptr && column < 4; ++column)
            texts << item->text(column);
        return texts;
    }
    int Rows() const { return window->List1->topLevelItemCount(); }

    frmSearch* window = nullptr;
};

}  // namespace

class frmSearchTest : public QObject {
    Q_OBJECT

private slots:
    void listsTheHitsOfTheChosenRegionOrOfAll()
    {
        ViewerFixture viewer({{2003, 11, 13}, 20, 0});
        viewer.settings.WriteIniString("Past", "place", "8");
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
        QVERIFY(search.window->Label1->text().contains("3 件"));

        search.Search(QStringLiteral("映画"), true);
        QCOMPARE(search.Rows(), 0);
        QVERIFY(search.window->Label1->text().contains("見つかりませんでした"));
        search.Search(QStringLiteral("　"), true);
        QCOMPARE(search.Rows(), 0);
        QVERIFY(!search.window->IsSearching());

        // The text and the region choice are kept; Esc closes the window.
        search.Search(QStringLiteral("ドラマ"), true);
        QTest::keyClick(search.window, Qt::Key_Escape);
        QVERIFY(!search.window->isVisible());
        QCOMPARE(ReadSettingText(viewer.settings, SettingKey::SearchText), std::string("ドラマ"));
        QVERIFY(ReadSettingTruth(viewer.settings, SettingKey::SearchAllRegions));
        frmSearch again(viewer.folder.path(), viewer.settings, [] { return 8; }, [](const SearchHit&, const std::string&) {});
        QCOMPARE(again.Text1->text(), QStringLiteral("ドラマ"));
        QVERIFY(again.Option1[1]->isChecked());
    }

    void choosingAHitShowsItsPageAtItsHour()
    {
        ViewerFixture viewer({{2003, 11, 13}, 20, 0});
        viewer.settings.WriteIniString("Past", "place", "8");
        StorePage(viewer, 8, {2003, 11, 13}, {{5, "朝の番組"}});
        StorePage(viewer, 25, {2003, 11, 14}, {{26, "深夜のｱﾆﾒ"}});
        frmSorenta& window = viewer.Start();
        SearchWindow search(viewer);
        search.Search(QStringLiteral("アニメ"), true);
        QCOMPARE(search.Rows(), 1);

        // Enter on the current hit, as a double click would.
        search.window->List1->setFocus();
        search.window->List1->setCurrentItem(search.window->List1->topLevelItem(0));
        QTest::keyClick(search.window->List1->viewport(), Qt::Key_Return);
        QCOMPARE(window.ChosenRegion(), 25);
        QCOMPARE(window.ShownDate(), (Date{2003, 11, 14}));
        QCOMPARE(window.ShownHour(), 26);
        // The day and hour navigation's address: the hour's row anchor is L25 for hour 26.
        QCOMPARE(viewer.browser->LastAddress(), QString::fromStdString(viewer.PagePath(25, {2003, 11, 14})) + "#L25");
        QCOMPARE(viewer.browser->foundText, QStringLiteral("アニメ"));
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
        search.window->List1->setCurrentItem(search.window->List1->topLevelItem(0));
        emit search.window->List1->itemActivated(search.window->List1->currentItem(), 0);
        QCOMPARE(window.ChosenRegion(), 8);
        QCOMPARE(window.ShownHour(), 5);
        QVERIFY(viewer.Button("Command5_1")->isChecked());
        QCOMPARE(viewer.browser->LastAddress(), QString::fromStdString(viewer.PagePath(8, {2003, 11, 13})) + "#L4");
    }

    void aNewSearchStopsTheRunningOne()
    {
        ViewerFixture viewer({{2003, 11, 13}, 20, 0});
        viewer.settings.WriteIniString("Past", "place", "8");
        std::string cells;
        for (int i = 0; i < 200; ++i)
            cells += "番組 ";
        for (int day = 0; day < 30; ++day)
            for (RegionIndex region = 1; region <= 47; region += 2)
                StorePage(viewer, region, Date{2003, 11, 1}.AddDays(day), {{5, cells}, {6, cells}, {7, cells}, {8, cells}, {9, cells}});
        viewer.Start();
        SearchWindow search(viewer);
        search.window->Option1[1]->setChecked(true);
        search.window->Text1->setText(QStringLiteral("番組"));
        search.window->StartSearch();
        // At once a second search, whose hits alone are listed: the first run's deliveries were queued
        // before the second began, so they have all been handled (and dropped) when it ends.
        search.Search(QStringLiteral("存在しない"), true);
        QCOMPARE(search.Rows(), 0);
        QVERIFY(search.window->Label1->text().contains("見つかりませんでした"));
        // A search of everything stops at the most the list shows.
        search.Search(QStringLiteral("番組"), true);
        QCOMPARE(search.Rows(), frmSearch::kMaxHits);
        QVERIFY(search.window->Label1->text().contains("最初の"));
    }
};

QTEST_MAIN(frmSearchTest)
#include "frmSearchTest.moc"
