/*
 * Drives the region-ticking dialog through its own list and buttons and then checks the settings
 * file, so both the reading of marks on opening and the writing on saving are covered. Tests that
 * open the dialog build a fresh fixture with its own folder and settings, so nothing carries over
 * between them. The usual path is to seed marks, open, tick or click, and compare the file's marks
 * with the ticks. Later tests check the layout in twips, the note above the list, the title width
 * calculation and the tab order.
 */
#include "dialogs/DialogGeometry.h"
#include "dialogs/frmSelect.h"
#include "model/Region.h"
#include "model/SettingsFile.h"
#include "files/FileSystem.h"
#include "model/SettingsKeys.h"
#include "qtkit/Twips.h"
#include "support/NamedControl.h"
#include "support/TempFolder.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace sorenta;

namespace {

struct Fixture {
    TempFolder home;
    // Must stay below home: members are initialised in declaration order, and this path is taken
    // from the folder.
    SettingsFile settings{SettingsFilePath(home.path())};

    // Shows the dialog without running a modal loop, so control returns at once and the test can
    // click. Tests declare the fixture before the dialog, so the dialog is destroyed while
    // settings and folder still exist.
    std::unique_ptr<frmSelect> Open()
    {
        auto dialog = std::make_unique<frmSelect>(settings);
        dialog->show();
        return dialog;
    }
    // The fallback "(missing)" tells a key that was never written from one written as "False";
    // WrittenTrue reports such a region as a negative number.
    std::string Ken(RegionIndex region) const
    {
        return settings.ReadIniString(kRegionMarksSection, RegionAt(region).SiteCode, "(missing)");
    }
    // The regions whose key reads "True"; every other key must read "False".
    QList<int> WrittenTrue() const
    {
        QList<int> ticked;
        for (RegionIndex region = 1; region <= kRegionCount; ++region) {
            const std::string value = Ken(region);
            if (value == "True")
                ticked.append(region);
            else if (value != "False")
                ticked.append(-region);  // shows up as a mismatch
        }
        return ticked;
    }
};

// List rows count from 0 and regions from 1, so row 7 is reported as region 8. The result can be
// compared directly with WrittenTrue.
QList<int> Ticked(const frmSelect& dialog)
{
    QList<int> ticked;
    for (int i = 0; i < Named<QListWidget>(dialog, "List1")->count(); ++i)
        if (Named<QListWidget>(dialog, "List1")->item(i)->checkState() == Qt::Checked)
            ticked.append(i + 1);
    return ticked;
}

QList<int> AllRegions()
{
    QList<int> all;
    for (RegionIndex region = 1; region <= kRegionCount; ++region)
        all.append(region);
    return all;
}

}  // namespace

class FrmSelectTest : public QObject {
    Q_OBJECT

private slots:
    void firstOpeningWithoutSettingsFile()
    {
        Fixture f;
        auto dialog = f.Open();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("取込み地域"));
        QCOMPARE(dialog->pos(), QPoint(0, 0));
        QCOMPARE(Named<QListWidget>(*dialog, "List1")->count(), kRegionCount);
        for (int i = 0; i < kRegionCount; ++i)
            QCOMPARE(Named<QListWidget>(*dialog, "List1")->item(i)->text().toStdString(), std::string(RegionAt(i + 1).DisplayName));
        QCOMPARE(Ticked(*dialog), QList<int>{});
        // Opening only reads: the file must not come into being until the save button is clicked.
        QVERIFY(!FileExists(f.settings.Path()));

        Named<QPushButton>(*dialog, "Command3")->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        // An empty list here proves more than no "True": saving wrote an explicit "False" for each
        // region, since a missing key would appear as a negative number.
        QCOMPARE(f.WrittenTrue(), QList<int>{});
    }

    void tickingTokyoAndOsakaWritesTheirKeysTrue()
    {
        Fixture f;
        auto dialog = f.Open();
        Named<QListWidget>(*dialog, "List1")->item(7)->setCheckState(Qt::Checked);   // 東京
        Named<QListWidget>(*dialog, "List1")->item(24)->setCheckState(Qt::Checked);  // 大阪
        Named<QPushButton>(*dialog, "Command3")->click();
        // Section and key names are spelled out here, unlike in the other tests, so a change to
        // the constants that breaks existing settings files is noticed.
        QCOMPARE(f.settings.ReadIniString("Ken", "tokyo", ""), std::string("True"));
        QCOMPARE(f.settings.ReadIniString("Ken", "osaka", ""), std::string("True"));
        QCOMPARE(f.WrittenTrue(), (QList<int>{8, 25}));
    }

    void storedValuesAreReadAsTruth_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("True") << "True" << true;
        QTest::newRow("capitals") << "TRUE" << true;
        QTest::newRow("lower case") << "true" << true;
        QTest::newRow("non-zero number") << "5" << true;
        QTest::newRow("negative number") << "-1" << true;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("False") << "FALSE" << false;
        QTest::newRow("a word") << "yes" << false;
        QTest::newRow("empty") << "" << false;
    }

    void storedValuesAreReadAsTruth()
    {
        QFETCH(QString, stored);
        QFETCH(bool, ticked);
        Fixture f;
        // A hand-edited mark: the program itself writes only "True" and "False".
        f.settings.WriteIniString(kRegionMarksSection, RegionAt(47).SiteCode, stored.toStdString());
        // A second region that is always marked shows that an unticked region 47 comes from its
        // own value, not from a failure to read marks at all.
        WriteRegionMarked(f.settings, 1, true);  // 北海道
        auto dialog = f.Open();
        QCOMPARE(Ticked(*dialog), ticked ? (QList<int>{1, 47}) : QList<int>{1});
        Named<QPushButton>(*dialog, "Command3")->click();
        // Saving normalises what was read: "5" comes back as "True" and "yes" as "False".
        QCOMPARE(f.Ken(47), std::string(ticked ? "True" : "False"));
        QCOMPARE(f.Ken(1), std::string("True"));
    }

    void selectAllAndClearAll()
    {
        Fixture f;
        auto dialog = f.Open();
        Named<QPushButton>(*dialog, "Command1")->click();
        QCOMPARE(Ticked(*dialog), AllRegions());
        QVERIFY(!FileExists(f.settings.Path()));  // nothing saved yet
        Named<QPushButton>(*dialog, "Command3")->click();
        QCOMPARE(f.WrittenTrue(), AllRegions());

        // Reopening builds a new dialog from the file, so these ticks come from the saved marks
        // and not from the first dialog's list.
        dialog = f.Open();
        QCOMPARE(Ticked(*dialog), AllRegions());
        Named<QPushButton>(*dialog, "Command2")->click();
        QCOMPARE(Ticked(*dialog), QList<int>{});
        Named<QPushButton>(*dialog, "Command3")->click();
        QCOMPARE(f.WrittenTrue(), QList<int>{});
    }

    void closingWithoutSavingLeavesTheFileUnchanged()
    {
        Fixture f;
        // A hand-edited mark: the program itself writes only "True" and "False".
        f.settings.WriteIniString(kRegionMarksSection, RegionAt(8).SiteCode, "TRUE");
        WriteSetting(f.settings, SettingKey::ChosenRegion, "8");
        // Compared byte by byte, because even a save with unchanged ticks would show: it would
        // rewrite "TRUE" as "True".
        const std::string before = ReadFileBytes(f.settings.Path());
        auto dialog = f.Open();
        Named<QPushButton>(*dialog, "Command1")->click();
        dialog->close();
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(ReadFileBytes(f.settings.Path()), before);
    }

    void widthStaysAndTheListFollowsTheHeight()
    {
        Fixture f;
        auto dialog = f.Open();
        QCoreApplication::processEvents();
        const int outerWidth = TwipsToPixels(2200);
        // The frame's share of the outer size. The fixed width counts the frame, while resize()
        // takes the size without it, so the loop below subtracts this.
        const QSize extra = dialog->frameGeometry().size() - dialog->size();
        QCOMPARE(dialog->frameGeometry().size(), QSize(outerWidth, TwipsToPixels(4560)));
        // The note above the list pushes it down and takes that much of its height.
        auto* note = Named<QLabel>(*dialog, "note");
        // QRect's bottom() is the last row inside, hence the + 1. The room is what the note and a
        // 60 twip gap take below 1080 twips, and it moves from the list's height to its top,
        // leaving the list's lower edge in place.
        const int noteRoom = note->geometry().bottom() + 1 + TwipsToPixels(60) - TwipsToPixels(1080);
        QVERIFY(noteRoom > 0);
        QCOMPARE(Named<QListWidget>(*dialog, "List1")->geometry(),
                 QRect(TwipsToPixels(120), TwipsToPixels(1080) + noteRoom, outerWidth - TwipsToPixels(300),
                       TwipsToPixels(4560) - TwipsToPixels(1550) - noteRoom));

        // One drag wider and one narrower: both must spring back to the same outer width.
        for (int dragged : {outerWidth + 150, outerWidth - 60}) {
            dialog->resize(dragged - extra.width(), dialog->height());
            QCOMPARE(dialog->frameGeometry().width(), outerWidth);
            QCOMPARE(Named<QListWidget>(*dialog, "List1")->width(), outerWidth - TwipsToPixels(300));
        }

        const int listHeight = Named<QListWidget>(*dialog, "List1")->height();
        dialog->resize(dialog->width(), dialog->height() + 100);
        QCOMPARE(Named<QListWidget>(*dialog, "List1")->height(), listHeight + 100);
        dialog->resize(dialog->width(), dialog->height() - 150);
        // Measured from the first height: 100 added, then 150 taken away, leaves 50 less.
        QCOMPARE(Named<QListWidget>(*dialog, "List1")->height(), listHeight - 50);

        // Lower than 1550 twips and the note: the list keeps height 0.
        dialog->resize(dialog->width(), TwipsToPixels(1000));
        // 1000 - 1550 is already negative before the note's room is taken off, so the list's
        // height has to be held at 0 while the dialog still accepts the small size.
        QCOMPARE(dialog->height(), TwipsToPixels(1000));
        QCOMPARE(Named<QListWidget>(*dialog, "List1")->height(), 0);
    }

    void noteSaysTheTicksChooseTheRegionsToImportNotTheOneShown()
    {
        Fixture f;
        auto dialog = f.Open();
        auto* note = Named<QLabel>(*dialog, "note");
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(), QStringLiteral("印を付けた地域を取り込みます。表示する地域は主画面左上の一覧で選びます。"));
        // Wholly shown above the list, within the dialog.
        QVERIFY(note->heightForWidth(note->width()) <= note->height());
        QVERIFY(note->geometry().bottom() < Named<QListWidget>(*dialog, "List1")->geometry().top());
        QVERIFY(dialog->rect().contains(note->geometry()));
    }

    void titleGetsRoomBesideTheWindowSystemsButtons()
    {
        struct Case {
            int titleWidth, titleBarHeight, frameWidth, clientWidth;
        };
        // Six squares a title bar high (icon, buttons and the room between) beside the title; no
        // frame, no room.
        for (const Case& c : {Case{60, 20, 2, 178}, Case{100, 24, 0, 244}, Case{60, 0, 0, 0}, Case{0, 10, 100, 0}})
            QCOMPARE(ClientWidthForTitle(c.titleWidth, c.titleBarHeight, c.frameWidth), c.clientWidth);
    }

    void tabOrder()
    {
        Fixture f;
        auto dialog = f.Open();
        // The casts are needed because QCOMPARE wants both sides of one type, and
        // nextInFocusChain() returns a QWidget pointer.
        QCOMPARE(Named<QPushButton>(*dialog, "Command3")->nextInFocusChain(), static_cast<QWidget*>(Named<QPushButton>(*dialog, "Command1")));
        QCOMPARE(Named<QPushButton>(*dialog, "Command1")->nextInFocusChain(), static_cast<QWidget*>(Named<QPushButton>(*dialog, "Command2")));
        QCOMPARE(Named<QPushButton>(*dialog, "Command2")->nextInFocusChain(), static_cast<QWidget*>(Named<QListWidget>(*dialog, "List1")));
    }
};

// Supplies main() with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(FrmSelectTest)
#include "frmSelectTest.moc"
