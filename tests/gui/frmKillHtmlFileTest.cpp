/*
 * Drives the dialog that deletes stored pages, in a temporary home folder, with the date fixed at
 * 2003/11/13 and the message boxes answered from a script. A test builds a Fixture, stores files
 * before the dialog is shown, since the dialog lists them at that moment, then clicks controls
 * found by name. Answers are queued before the click that raises the question. The outcome is read
 * from three places: the names left in the folder, the texts the boxes were given, and the
 * dialog's visibility and result.
 */
#include "dialogs/frmKillHtmlFile.h"
#include "model/Clock.h"
#include "model/ListingStore.h"
#include "files/FileSystem.h"
#include "support/NamedControl.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempFolder.h"

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <set>

using namespace sorenta;

namespace {

const QString kNothingToDelete = QStringLiteral("削除するファイルがありません");

// The dialog is built from members of this fixture, so tests declare the fixture first and it
// outlives the dialog.
struct Fixture {
    TempFolder home;
    // Today is the 13th, so "before yesterday" ends with 2003/11/11, the day the question and the
    // expected leftovers below are built on.
    FixedClock clock{Date{2003, 11, 13}, 10};
    ScriptedMessageBoxes boxes;

    void Store(const std::string& name) { WriteFileBytes(HtmlFolder(home.path()) / name, "<html>"); }
    // Region and date make up the name: region 25 on 2003/11/01 becomes 2520031101.htm.
    void StorePage(RegionIndex region, const Date& date) { Store(LocalPageName(0, region, date)); }
    // Pages of Tokyo and Osaka from 2003/11/04 to 2003/11/14, a file without a date, and an image.
    void StoreSample()
    {
        // Eleven days for two regions give 22 pages, 23 files with memo.txt; the counts in the
        // tests and KeptAfter rest on these numbers.
        for (int day = 4; day <= 14; ++day) {
            StorePage(8, {2003, 11, day});
            StorePage(25, {2003, 11, day});
        }
        Store("memo.txt");
        // The image lies in a folder of its own, so Remaining() does not report it and
        // confirmedDeletion looks for it separately.
        WriteFileBytes(ImageFolder(home.path()) / "logo.gif", "GIF89a");
    }
    // A set, so comparisons do not depend on the order in which the folder is listed.
    std::set<std::string> Remaining() const
    {
        const std::vector<std::string> names = ListOrdinaryFiles(HtmlFolder(home.path()));
        return {names.begin(), names.end()};
    }
    // The stored names whose dates are after the last deleted day, and the undated file.
    std::set<std::string> KeptAfter(int lastDeletedDay) const
    {
        // With 11 the days 12 to 14 stay, six pages and memo.txt. The regions and the last day
        // must match StoreSample.
        std::set<std::string> kept{"memo.txt"};
        for (int day = lastDeletedDay + 1; day <= 14; ++day) {
            kept.insert(LocalPageName(0, 8, {2003, 11, day}));
            kept.insert(LocalPageName(0, 25, {2003, 11, day}));
        }
        return kept;
    }

    std::unique_ptr<frmKillHtmlFile> Open()
    {
        auto dialog = std::make_unique<frmKillHtmlFile>(home.path(), clock, boxes);
        dialog->show();
        QCoreApplication::processEvents();  // the activation runs once the dialog is shown
        return dialog;
    }
};

// Two regions have a page for the same day, yet exactly one row may match, because List1 offers a
// date once.
void SelectDate(frmKillHtmlFile& dialog, const QString& text)
{
    const QList<QListWidgetItem*> found = Named<QListWidget>(dialog, "List1")->findItems(text, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    Named<QListWidget>(dialog, "List1")->setCurrentItem(found.front());
}

}  // namespace

class FrmKillHtmlFileTest : public QObject {
    Q_OBJECT

private slots:
    void nothingToDeleteSaysSoAndCloses_data()
    {
        QTest::addColumn<bool>("folderExists");
        QTest::newRow("empty html folder") << true;
        QTest::newRow("no html folder") << false;
    }

    void nothingToDeleteSaysSoAndCloses()
    {
        QFETCH(bool, folderExists);
        Fixture f;
        if (folderExists)
            std::filesystem::create_directories(HtmlFolder(f.home.path()));
        // exec() rather than Open(): the dialog is expected to end itself while it is being
        // opened, and exec() hands back the result.
        frmKillHtmlFile dialog(f.home.path(), f.clock, f.boxes);
        // A dialog that failed to close itself is ended here, with a result the check below refuses.
        QTimer::singleShot(20000, &dialog, [&dialog] { dialog.done(42); });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QCOMPARE(f.boxes.shown, QStringList{kNothingToDelete});
    }

    void opensWithBeforeYesterdayChosenAndEachDateOnce()
    {
        Fixture f;
        f.StoreSample();
        auto dialog = f.Open();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("ファイル削除"));
        QVERIFY(dialog->isVisible());
        QVERIFY(f.boxes.shown.isEmpty());
        QVERIFY(Named<QRadioButton>(*dialog, "Option1_1")->isChecked());
        QVERIFY(!Named<QRadioButton>(*dialog, "Option1_0")->isChecked());
        QVERIFY(!Named<QRadioButton>(*dialog, "Option1_2")->isChecked());
        QVERIFY(!Named<QListWidget>(*dialog, "List1")->isVisible());
        QVERIFY(!Named<QListWidget>(*dialog, "List2")->isVisible());
        // 22 dated pages share 11 dates; List2 further down holds the file names themselves,
        // memo.txt included, hence 23.
        QCOMPARE(Named<QListWidget>(*dialog, "List1")->count(), 11);
        QCOMPARE(Named<QListWidget>(*dialog, "List1")->item(0)->text(), QStringLiteral("2003/11/04"));
        QCOMPARE(Named<QListWidget>(*dialog, "List1")->item(10)->text(), QStringLiteral("2003/11/14"));
        QCOMPARE(Named<QListWidget>(*dialog, "List2")->count(), 23);

        Named<QRadioButton>(*dialog, "Option1_2")->click();
        QVERIFY(Named<QListWidget>(*dialog, "List1")->isVisible());
        Named<QRadioButton>(*dialog, "Option1_0")->click();
        QVERIFY(!Named<QListWidget>(*dialog, "List1")->isVisible());
    }

    void confirmedDeletion_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("chosenDate");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("lastDeletedDay");  // 99: every file, dated or not
        // Days 4 to 11 go, which is 16 pages; six pages and memo.txt stay.
        QTest::newRow("before yesterday") << 1 << QString() << "2003/11/11以前を消去します" << 11;
        QTest::newRow("up to a chosen date, which is included")
            << 2 << "2003/11/05" << "2003/11/05以前を消去します" << 5;
        QTest::newRow("all") << 0 << QString() << "全てを消去します" << 99;
    }

    void confirmedDeletion()
    {
        QFETCH(int, option);
        QFETCH(QString, chosenDate);
        QFETCH(QString, question);
        QFETCH(int, lastDeletedDay);
        Fixture f;
        f.StoreSample();
        auto dialog = f.Open();
        // Option1_1 is already checked when the dialog opens, and clicking a checked radio button
        // of a group leaves it checked.
        Named<QRadioButton>(*dialog, QStringLiteral("Option1_%1").arg(option))->click();
        if (!chosenDate.isEmpty())
            SelectDate(*dialog, chosenDate);
        // Queued before the click, since the question is asked and answered while click() is still
        // running.
        f.boxes.answers = {true};
        Named<QPushButton>(*dialog, "Command1")->click();
        QCOMPARE(f.boxes.shown, QStringList{question});
        QCOMPARE(f.Remaining(), lastDeletedDay == 99 ? std::set<std::string>{} : f.KeptAfter(lastDeletedDay));
        QVERIFY(FileExists(ImageFolder(f.home.path()) / "logo.gif"));
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
    }

    void answeringNoKeepsEverythingAndTheDialogOpen_data()
    {
        QTest::addColumn<int>("option");
        QTest::newRow("all") << 0;
        QTest::newRow("before yesterday") << 1;
        QTest::newRow("up to a chosen date") << 2;
    }

    void answeringNoKeepsEverythingAndTheDialogOpen()
    {
        QFETCH(int, option);
        Fixture f;
        f.StoreSample();
        const std::set<std::string> before = f.Remaining();
        auto dialog = f.Open();
        Named<QRadioButton>(*dialog, QStringLiteral("Option1_%1").arg(option))->click();
        // The date option needs a chosen row, otherwise the dialog asks for a date and the
        // question does not come. The 14th is the last day, so this row covers the dated files
        // completely.
        if (option == 2)
            SelectDate(*dialog, QStringLiteral("2003/11/14"));
        f.boxes.answers = {false};
        Named<QPushButton>(*dialog, "Command1")->click();
        QCOMPARE(f.boxes.shown.size(), 1);
        QCOMPARE(f.Remaining(), before);
        QVERIFY(dialog->isVisible());

        // The dialog still works after the No.
        f.boxes.answers = {true};
        Named<QPushButton>(*dialog, "Command1")->click();
        // The number left differs by row, 0, 7 or 1 out of 23, so the check asks only that files
        // have gone.
        QVERIFY(f.Remaining().size() < before.size());
        QVERIFY(!dialog->isVisible());
    }

    void chosenDateMissingAsksForOne()
    {
        Fixture f;
        f.StoreSample();
        const std::set<std::string> before = f.Remaining();
        auto dialog = f.Open();
        Named<QRadioButton>(*dialog, "Option1_2")->click();
        Named<QPushButton>(*dialog, "Command1")->click();
        // One message and no question: the list opens without a chosen row, and the dialog stays
        // up for another try.
        QCOMPARE(f.boxes.shown, QStringList{QStringLiteral("日付を指定してください")});
        QCOMPARE(f.Remaining(), before);
        QVERIFY(dialog->isVisible());
    }

    void filesWithoutADateGoOnlyWithAll()
    {
        Fixture f;
        f.Store("memo.txt");
        f.Store("index.html");
        auto dialog = f.Open();
        // The dialog opens for them, with no date to offer.
        QVERIFY(dialog->isVisible());
        QCOMPARE(Named<QListWidget>(*dialog, "List1")->count(), 0);
        QCOMPARE(Named<QListWidget>(*dialog, "List2")->count(), 2);
        f.boxes.answers = {true};
        Named<QPushButton>(*dialog, "Command1")->click();  // before yesterday
        QCOMPARE(f.Remaining(), (std::set<std::string>{"index.html", "memo.txt"}));

        dialog = f.Open();
        Named<QRadioButton>(*dialog, "Option1_0")->click();
        f.boxes.answers = {true};
        Named<QPushButton>(*dialog, "Command1")->click();
        QCOMPARE(f.Remaining(), std::set<std::string>{});
    }

    void onlyTheFilesListedAtOpeningAreDeleted()
    {
        Fixture f;
        f.StorePage(8, {2003, 11, 1});
        auto dialog = f.Open();
        f.StorePage(25, {2003, 11, 1});  // appears while the dialog is open
        Named<QRadioButton>(*dialog, "Option1_0")->click();
        f.boxes.answers = {true};
        Named<QPushButton>(*dialog, "Command1")->click();
        // Even "all" works from the list made at opening, so the page of region 25 that came later
        // stays.
        QCOMPARE(f.Remaining(), std::set<std::string>{"2520031101.htm"});
    }

    void noOptionChosenClosesWithoutDeleting()
    {
        Fixture f;
        f.StoreSample();
        const std::set<std::string> before = f.Remaining();
        frmKillHtmlFile dialog(f.home.path(), f.clock, f.boxes);  // never shown, so nothing chosen
        Named<QPushButton>(dialog, "Command1")->click();
        QVERIFY(f.boxes.shown.isEmpty());
        QCOMPARE(f.Remaining(), before);
        // Accepted although nothing was deleted: the result tells that the button was pressed, not
        // that files are gone.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void cancelClosesWithoutDeleting()
    {
        Fixture f;
        f.StoreSample();
        const std::set<std::string> before = f.Remaining();
        auto dialog = f.Open();
        Named<QPushButton>(*dialog, "Command2")->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(f.Remaining(), before);
        QVERIFY(f.boxes.shown.isEmpty());
    }

    void tabOrder()
    {
        Fixture f;
        f.StoreSample();
        auto dialog = f.Open();
        const QList<QWidget*> expected{Named<QRadioButton>(*dialog, "Option1_1"), Named<QRadioButton>(*dialog, "Option1_0"), Named<QRadioButton>(*dialog, "Option1_2"),
                                       Named<QListWidget>(*dialog, "List1"),      Named<QPushButton>(*dialog, "Command1"),   Named<QPushButton>(*dialog, "Command2"),
                                       Named<QListWidget>(*dialog, "List2")};
        // The focus chain from the first option, among the dialog's own controls (a list's
        // viewport and scroll bars lie between them).
        QList<QWidget*> order{expected.front()};
        // The focus chain is a ring, so the walk ends when it is back at the first option. It also
        // passes hidden widgets, which is why List1 and List2 turn up here.
        for (QWidget* w = expected.front()->nextInFocusChain(); w != expected.front(); w = w->nextInFocusChain())
            if (expected.contains(w))
                order.append(w);
        QCOMPARE(order, expected);
    }
};

QTEST_MAIN(FrmKillHtmlFileTest)
#include "frmKillHtmlFileTest.moc"
