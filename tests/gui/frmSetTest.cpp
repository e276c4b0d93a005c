/*
 * Checks the settings dialog from the outside: what its boxes, address fields and position show on
 * opening, and what reaches the settings file on saving. A test typically writes some settings,
 * opens a dialog over them through Fixture, clicks or types, and reads the file back, so the file
 * is what carries a result from one dialog to the next. Command1 is the saving path and refuses a
 * bad address before anything is written, while closing or rejecting must leave the file as it
 * was. Settings have to be written before Open, since the dialog shows the values it finds then.
 */
#include "dialogs/frmSet.h"
#include "model/SettingsFile.h"
#include "model/SettingsKeys.h"
#include "files/FileSystem.h"
#include "qtkit/Twips.h"
#include "support/NamedControl.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempFolder.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace sorenta;

namespace {

// The tests compare this text in full, so a changed wording in the dialog has to be changed here
// too.
const QString kArchiverMessage = QStringLiteral("UNLHA32.DLLをインストールしてください。");

// A dialog over a temporary program folder, with an archiver layer that answers as told.
struct Fixture {
    // home has to stay ahead of settings: members are initialised in declaration order, and
    // settings builds its path from home.path(). Destruction runs the other way, so the folder
    // outlives the settings object.
    TempFolder home;
    SettingsFile settings{SettingsFilePath(home.path())};
    ScriptedMessageBoxes boxes;
    // Read afresh whenever the dialog asks, so a test may set it at any time before the click that
    // leads to the question.
    bool archiverPresent = false;
    int archiverAsked = 0;

    // The callback captures this, so the Fixture must stay in place and outlive the dialog, which
    // the tests get by declaring it first. show() returns at once, unlike exec(), so a test can go
    // on to click in the open dialog and read result() afterwards.
    std::unique_ptr<frmSet> Open()
    {
        auto dialog = std::make_unique<frmSet>(
            settings,
            [this] {
                ++archiverAsked;
                return archiverPresent;
            },
            boxes);
        dialog->show();
        return dialog;
    }
    // The fallback text differs from any value a box saves, so a key that was not written fails
    // the comparison instead of passing as a 0.
    std::string Past(const char* key) const { return settings.ReadIniString("Past", key, "(missing)"); }
    // The stored text of the dialog's position.
    std::string Stored(SettingKey key) const { return settings.ReadIniString(Directive(key).section, Directive(key).name, "(missing)"); }
    std::string Site(const char* key) const { return settings.ReadIniString("Site", key, "(missing)"); }
};

}  // namespace

// QtTest runs each private slot as a test and calls a slot ending in _data first to fill the rows
// for the slot of the same name. The tests build their own Fixture, so they share no folder,
// settings or message list and can run in any order. A failing QCOMPARE or QVERIFY returns from
// its slot at once.
class FrmSetTest : public QObject {
    Q_OBJECT

private slots:
    // Pins down the defaults: with no file to read, Check1 and Check3 start checked, the other
    // boxes clear, and the position is 4000 by 3000 twips.
    void firstOpeningWithoutSettingsFile()
    {
        Fixture f;
        auto dialog = f.Open();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("設定"));
        QVERIFY(Named<QCheckBox>(*dialog, "Check1")->isChecked());
        QVERIFY(Named<QCheckBox>(*dialog, "Check3")->isChecked());
        for (QCheckBox* box : {Named<QCheckBox>(*dialog, "Check2"), Named<QCheckBox>(*dialog, "Check4"), Named<QCheckBox>(*dialog, "Check5"), Named<QCheckBox>(*dialog, "Check6"), Named<QCheckBox>(*dialog, "Check8")})
            QVERIFY2(!box->isChecked(), qPrintable(box->objectName()));
        QVERIFY(Named<QCheckBox>(*dialog, "Check5")->isEnabled());
        QCOMPARE(dialog->pos(), QPoint(TwipsToPixels(4000), TwipsToPixels(3000)));
        // The dialog itself is on screen by now, so isVisible() being false means these two boxes
        // are hidden in their own right. They still take part in saving, as the keys check2 and
        // check4 below show.
        QVERIFY(!Named<QCheckBox>(*dialog, "Check2")->isVisible());
        QVERIFY(!Named<QCheckBox>(*dialog, "Check4")->isVisible());
        // Opening alone must not create the file; the first save does.
        QVERIFY(!FileExists(f.settings.Path()));

        Named<QPushButton>(*dialog, "Command1")->click();
        QVERIFY(!dialog->isVisible());
        // At 96 dpi a pixel is 15 twips, so 4000 twips would be 266.67 pixels and could not
        // survive a trip through whole pixels, while 3000 is exactly 200. There it is the left
        // value that would give rounding away.
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        // The position comes back as it was read, not as its pixels rounded back to twips.
        QCOMPARE(f.Stored(SettingKey::SettingsDialogLeft), std::string("4000"));
        QCOMPARE(f.Stored(SettingKey::SettingsDialogTop), std::string("3000"));
        const std::pair<const char*, const char*> written[] = {{"check1", "1"}, {"check2", "0"}, {"check3", "1"},
                                                               {"check4", "0"}, {"check5", "0"}, {"check6", "0"},
                                                               {"check8", "0"}};
        for (const auto& [key, value] : written)
            QCOMPARE(f.Past(key), std::string(value));
        // Saving an untouched dialog raises no question: the archiver is asked about on a click of
        // Check6, and the offer to move other addresses needs a changed listings site.
        QCOMPARE(f.archiverAsked, 0);
        QVERIFY(f.boxes.shown.isEmpty());
    }

    // Clicking Check1 off disables Check5 and also clears it. Clicking it on again enables Check5
    // but does not bring the old tick back, so the stored 1 ends up as 0 after saving.
    void check1EnablesAndClearsCheck5()
    {
        Fixture f;
        WriteSetting(f.settings, SettingKey::DeleteOldAtStart, "1");
        auto dialog = f.Open();
        QVERIFY(Named<QCheckBox>(*dialog, "Check5")->isChecked());
        QVERIFY(Named<QCheckBox>(*dialog, "Check5")->isEnabled());

        Named<QCheckBox>(*dialog, "Check1")->click();
        QVERIFY(!Named<QCheckBox>(*dialog, "Check1")->isChecked());
        QVERIFY(!Named<QCheckBox>(*dialog, "Check5")->isEnabled());
        QVERIFY(!Named<QCheckBox>(*dialog, "Check5")->isChecked());

        Named<QCheckBox>(*dialog, "Check1")->click();
        QVERIFY(Named<QCheckBox>(*dialog, "Check5")->isEnabled());
        QVERIFY(!Named<QCheckBox>(*dialog, "Check5")->isChecked());

        Named<QPushButton>(*dialog, "Command1")->click();
        QCOMPARE(f.Past("check1"), std::string("1"));
        QCOMPARE(f.Past("check5"), std::string("0"));
    }

    // The counterpart to the clearing above: it belongs to the click, not to loading. A file with
    // check1=0 and check5=1 opens with Check5 ticked but disabled, and saving writes the same 1
    // back instead of losing it.
    void check5KeepsItsValueWhileDisabled()
    {
        Fixture f;
        WriteSetting(f.settings, SettingKey::SkipBeforeYesterday, "0");
        WriteSetting(f.settings, SettingKey::DeleteOldAtStart, "1");
        auto dialog = f.Open();
        QVERIFY(!Named<QCheckBox>(*dialog, "Check1")->isChecked());
        QVERIFY(Named<QCheckBox>(*dialog, "Check5")->isChecked());
        QVERIFY(!Named<QCheckBox>(*dialog, "Check5")->isEnabled());
        Named<QPushButton>(*dialog, "Command1")->click();
        QCOMPARE(f.Past("check1"), std::string("0"));
        QCOMPARE(f.Past("check5"), std::string("1"));
    }

    // The user can't see Check2 and Check4, so a save must hand their stored values through
    // unchanged. The second round opens a new dialog on what the first one wrote, which would
    // expose a value lost on the way out or on the way in.
    void hiddenBoxesSurviveEverySave()
    {
        Fixture f;
        WriteSetting(f.settings, SettingKey::DesktopShortcut, "1");
        WriteSetting(f.settings, SettingKey::ImportAtPcStart, "1");
        for (int round = 0; round < 2; ++round) {
            auto dialog = f.Open();
            // Check3 has no stored value at first and so starts checked: round 0 saves 0, round 1
            // reads that and saves 1.
            Named<QCheckBox>(*dialog, "Check3")->click();
            Named<QPushButton>(*dialog, "Command1")->click();
            QCOMPARE(f.Past("check2"), std::string("1"));
            QCOMPARE(f.Past("check4"), std::string("1"));
        }
        QCOMPARE(f.Past("check3"), std::string("1"));  // cleared, then checked again
    }

    // storedOn is the state before the click. Without the archiver the box ends up clear whichever
    // way it was clicked, and the message appears both times; with it the click simply toggles the
    // box.
    void archiverCheck_data()
    {
        QTest::addColumn<bool>("archiverPresent");
        QTest::addColumn<bool>("storedOn");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("boxAfter");
        QTest::newRow("checking without the archiver") << false << false << true << false;
        QTest::newRow("clearing without the archiver") << false << true << true << false;
        QTest::newRow("checking with the archiver") << true << false << false << true;
        QTest::newRow("clearing with the archiver") << true << true << false << false;
    }

    void archiverCheck()
    {
        QFETCH(bool, archiverPresent);
        QFETCH(bool, storedOn);
        QFETCH(bool, shown);
        QFETCH(bool, boxAfter);
        Fixture f;
        f.archiverPresent = archiverPresent;
        WriteSetting(f.settings, SettingKey::CompressTransfer, storedOn ? "1" : "0");
        auto dialog = f.Open();
        // Loading the box asks nothing.
        QCOMPARE(Named<QCheckBox>(*dialog, "Check6")->isChecked(), storedOn);
        QCOMPARE(f.archiverAsked, 0);

        Named<QCheckBox>(*dialog, "Check6")->click();
        // Exactly one question per click: when the dialog clears the box after its message, that
        // change must not count as another click and ask again.
        QCOMPARE(f.archiverAsked, 1);
        QCOMPARE(f.boxes.shown, shown ? QStringList{kArchiverMessage} : QStringList{});
        QCOMPARE(Named<QCheckBox>(*dialog, "Check6")->isChecked(), boxAfter);
        // The message itself writes nothing.
        QCOMPARE(f.Past("check6"), std::string(storedOn ? "1" : "0"));
    }

    // Touches several things that a save would write, then closes. The comparison covers the whole
    // file byte by byte, so it also catches a rewrite that leaves the values alone but alters
    // layout, or a change to a key such as the region that the dialog has no box for.
    void closingWithoutSavingLeavesTheFileUnchanged()
    {
        Fixture f;
        WriteSetting(f.settings, SettingKey::SettingsDialogLeft, "1234");
        WriteSetting(f.settings, SettingKey::CompressTransfer, "1");
        WriteSetting(f.settings, SettingKey::ChosenRegion, "8");
        const std::string before = ReadFileBytes(f.settings.Path());
        auto dialog = f.Open();
        Named<QCheckBox>(*dialog, "Check6")->click();  // the archiver is missing: the message, and the box cleared
        Named<QCheckBox>(*dialog, "Check1")->click();
        Named<QCheckBox>(*dialog, "Check8")->click();
        dialog->move(dialog->pos() + QPoint(30, 40));
        dialog->close();
        // QDialog turns the closing of a visible dialog into reject(), so the window's close
        // button and Esc end in the same result.
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QCOMPARE(f.boxes.shown, QStringList{kArchiverMessage});
        QCOMPARE(ReadFileBytes(f.settings.Path()), before);
    }

    void closingWithoutSavingCreatesNoFile()
    {
        Fixture f;
        auto dialog = f.Open();
        Named<QCheckBox>(*dialog, "Check3")->click();
        dialog->reject();
        QVERIFY(!FileExists(f.settings.Path()));
    }

    // The rows separate two fallbacks. A top outside -32768 to 32767 is replaced alone: 40000
    // becomes 3000 while the left keeps its 1234. A position off every screen is replaced as a
    // pair: with left 900000 the top goes to 3000 although its stored 100 is a fair value. Text
    // that is no number counts as 0, not as the default.
    void storedPosition_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QPoint>("placedTwips");
        QTest::newRow("as stored") << "1234" << "567" << QPoint(1234, 567);
        QTest::newRow("top beyond 16 bits") << "1234" << "40000" << QPoint(1234, 3000);
        QTest::newRow("top below 16 bits") << "1234" << "-40000" << QPoint(1234, 3000);
        QTest::newRow("top at the 16-bit edge") << "0" << "-32768" << QPoint(4000, 3000);  // then off every screen
        QTest::newRow("left off every screen") << "900000" << "100" << QPoint(4000, 3000);
        QTest::newRow("words read as 0") << "left" << "top" << QPoint(0, 0);
    }

    // The save writes the position actually used, so a value that was replaced on opening is also
    // replaced in the file. In the first row 1234 must come back as 1234, though at 15 twips per
    // pixel it lies between pixels 82 and 83.
    void storedPosition()
    {
        QFETCH(QString, left);
        QFETCH(QString, top);
        QFETCH(QPoint, placedTwips);
        Fixture f;
        WriteSetting(f.settings, SettingKey::SettingsDialogLeft, left.toStdString());
        WriteSetting(f.settings, SettingKey::SettingsDialogTop, top.toStdString());
        auto dialog = f.Open();
        QCOMPARE(dialog->pos(), QPoint(TwipsToPixels(placedTwips.x()), TwipsToPixels(placedTwips.y())));
        Named<QPushButton>(*dialog, "Command1")->click();
        QCOMPARE(f.Stored(SettingKey::SettingsDialogLeft), std::to_string(placedTwips.x()));
        QCOMPARE(f.Stored(SettingKey::SettingsDialogTop), std::to_string(placedTwips.y()));
    }

    // Once moved, the dialog has nothing but its pixels to go by, so the saved value is converted
    // back from them. The expected numbers go through the same two conversions and therefore hold
    // at any screen scale; at 15 twips per pixel 1500 becomes 100 pixels and 1500 again.
    void movedDialogSavesItsNewPosition()
    {
        Fixture f;
        auto dialog = f.Open();
        dialog->move(TwipsToPixels(1500), TwipsToPixels(750));
        Named<QPushButton>(*dialog, "Command1")->click();
        QCOMPARE(f.Stored(SettingKey::SettingsDialogLeft), std::to_string(PixelsToTwips(TwipsToPixels(1500))));
        QCOMPARE(f.Stored(SettingKey::SettingsDialogTop), std::to_string(PixelsToTwips(TwipsToPixels(750))));
    }

    // A hand-edited value shows as its reader takes it: "check6" counts when non-zero (export and
    // import), the other keys only when exactly 1. Saving then keeps what the program does.
    void valuesOtherThanZeroOrOneShowAsTheirReadersTakeThem_data()
    {
        QTest::addColumn<int>("key");  // a SettingKey
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("checked");
        // Takes plain C strings because a const char* streamed into a row is stored as a QString,
        // which is what the boxName and stored columns expect. The key goes in as an int and is
        // cast back in the test.
        const auto row = [](const char* name, SettingKey key, const char* box, const char* stored, bool checked) {
            QTest::newRow(name) << static_cast<int>(key) << box << stored << checked;
        };
        row("check1 2", SettingKey::SkipBeforeYesterday, "Check1", "2", false);
        row("check3 -1", SettingKey::KeepStoredDays, "Check3", "-1", false);
        row("check5 7", SettingKey::DeleteOldAtStart, "Check5", "7", false);
        row("check8 word", SettingKey::IepgAddress, "Check8", "yes", false);
        // Digits at the front count and the rest is ignored, so "1x" reads as 1, while "yes" in
        // the row above reads as 0.
        row("check8 1 and a word", SettingKey::IepgAddress, "Check8", "1x", true);
        row("check6 5", SettingKey::CompressTransfer, "Check6", "5", true);
        row("check6 -1", SettingKey::CompressTransfer, "Check6", "-1", true);
        row("check6 word", SettingKey::CompressTransfer, "Check6", "on", false);
    }

    // Saving normalises the odd value to what the box showed: a check6 of 5 is written back as 1,
    // a check5 of 7 as 0. The next reader then decides the same way as it did on the original
    // text.
    void valuesOtherThanZeroOrOneShowAsTheirReadersTakeThem()
    {
        QFETCH(int, key);
        QFETCH(QString, boxName);
        QFETCH(QString, stored);
        QFETCH(bool, checked);
        Fixture f;
        WriteSetting(f.settings, static_cast<SettingKey>(key), stored.toStdString());
        auto dialog = f.Open();
        QCheckBox* box = dialog->findChild<QCheckBox*>(boxName);
        QVERIFY(box != nullptr);
        QCOMPARE(box->isChecked(), checked);
        Named<QPushButton>(*dialog, "Command1")->click();
        QCOMPARE(f.Stored(static_cast<SettingKey>(key)), std::string(checked ? "1" : "0"));
    }

    // Text1 holds the listings site and Text2 the weather site. The inner block ends the first
    // dialog before the second opens, so what the second shows has come through the file.
    void siteFieldsShowAndSaveTheSiteAddresses()
    {
        Fixture f;
        {
            auto dialog = f.Open();
            QCOMPARE(Named<QLabel>(*dialog, "Label1")->text(), QStringLiteral("番組表サイト"));
            QCOMPARE(Named<QLabel>(*dialog, "Label2")->text(), QStringLiteral("天気サイト"));
            QCOMPARE(Named<QLineEdit>(*dialog, "Text1")->text(), QStringLiteral("http://127.0.0.1:8642"));
            QCOMPARE(Named<QLineEdit>(*dialog, "Text2")->text(), QStringLiteral("http://127.0.0.1:8642"));
            // Below every box of the design, the button keeps its place.
            for (QWidget* control : QList<QWidget*>{Named<QCheckBox>(*dialog, "Check8"), Named<QPushButton>(*dialog, "Command1")})
                QVERIFY2(Named<QLineEdit>(*dialog, "Text1")->geometry().top() >= control->geometry().bottom(),
                         qPrintable(control->objectName()));
            QVERIFY(Named<QLineEdit>(*dialog, "Text2")->geometry().top() > Named<QLineEdit>(*dialog, "Text1")->geometry().bottom());
            QCOMPARE(Named<QPushButton>(*dialog, "Command1")->geometry(), TwipsRect(2880, 1560, 975, 375));
            QVERIFY(Named<QLineEdit>(*dialog, "Text2")->isVisible());

            // The blanks at both ends are trimmed on saving, but the closing slash is kept as
            // typed.
            Named<QLineEdit>(*dialog, "Text1")->setText(QStringLiteral("  https://tv.example.jp/  "));
            // With its own address typed in, the weather site needs no offer to follow the
            // listings site, which leaves favourite 5 as the one thing asked about below.
            Named<QLineEdit>(*dialog, "Text2")->setText(QStringLiteral("http://weather.example/"));
            Named<QCheckBox>(*dialog, "Check3")->setChecked(false);
            Named<QPushButton>(*dialog, "Command1")->click();
            QVERIFY(!dialog->isVisible());
            // Only the offer to move favourite 5 along, answered No.
            QCOMPARE(f.boxes.shown.size(), 1);
        }
        QCOMPARE(f.Site("listings"), std::string("https://tv.example.jp/"));
        QCOMPARE(f.Site("weather"), std::string("http://weather.example/"));
        QCOMPARE(f.Past("check3"), std::string("0"));

        auto again = f.Open();
        QCOMPARE(Named<QLineEdit>(*again, "Text1")->text(), QStringLiteral("https://tv.example.jp/"));
        QCOMPARE(Named<QLineEdit>(*again, "Text2")->text(), QStringLiteral("http://weather.example/"));
    }

    // A box is put up for whichever of the two still has its default, and one question covers both
    // when both do. In the last row both were set by the user, so the prepared yes is not called
    // for and nothing may move.
    void aNewListingsSiteOffersToMoveTheWeatherSiteAndFavourite5Along_data()
    {
        QTest::addColumn<QString>("weather");
        QTest::addColumn<QString>("favourite");  // empty: the default
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("asked");      // empty: nothing is asked
        QTest::newRow("both, moved") << QString() << QString() << true << QStringLiteral("天気サイトとお気に入りの5は");
        QTest::newRow("both, kept") << QString() << QString() << false << QStringLiteral("天気サイトとお気に入りの5は");
        QTest::newRow("the weather site") << QString() << QStringLiteral("https://mine.example/") << true
                                          << QStringLiteral("天気サイトは");
        QTest::newRow("favourite 5") << QStringLiteral("https://weather.example") << QString() << true
                                     << QStringLiteral("お気に入りの5は");
        QTest::newRow("neither") << QStringLiteral("https://weather.example") << QStringLiteral("https://mine.example/") << true
                                 << QString();
    }

    void aNewListingsSiteOffersToMoveTheWeatherSiteAndFavourite5Along()
    {
        QFETCH(QString, weather);
        QFETCH(QString, favourite);
        QFETCH(bool, yes);
        QFETCH(QString, asked);
        Fixture f;
        if (!weather.isEmpty())
            WriteSetting(f.settings, SettingKey::WeatherSite, weather.toStdString());
        // The index counts from 0, so 4 is favourite 5.
        if (!favourite.isEmpty())
            WriteSetting(f.settings, FavouriteAddressKey(4), favourite.toStdString());
        const std::string weatherBefore = ReadSettingText(f.settings, SettingKey::WeatherSite);
        const std::string favouriteBefore = ReadSettingText(f.settings, FavouriteAddressKey(4));
        f.boxes.answers = {yes};
        auto dialog = f.Open();
        // Typed with a closing slash, yet the question names the site without it, and the moved
        // weather address has none either. Favourite 5 gets the bare site plus a page path, where
        // a kept slash would double up.
        Named<QLineEdit>(*dialog, "Text1")->setText(QStringLiteral("https://tv.example.jp/"));
        Named<QPushButton>(*dialog, "Command1")->click();
        QVERIFY(!dialog->isVisible());
        if (asked.isEmpty()) {
            QVERIFY(f.boxes.shown.isEmpty());
        } else {
            QCOMPARE(f.boxes.shown.size(), 1);
            QVERIFY2(f.boxes.shown.first().startsWith(asked), qPrintable(f.boxes.shown.first()));
            QVERIFY(f.boxes.shown.first().contains(QStringLiteral("(https://tv.example.jp)")));
        }
        // A move takes both a yes and a value that was left at its default; otherwise the text
        // read before the dialog opened must still be there.
        const bool movesWeather = yes && weather.isEmpty();
        const bool movesFavourite = yes && favourite.isEmpty();
        QCOMPARE(ReadSettingText(f.settings, SettingKey::WeatherSite), movesWeather ? std::string("https://tv.example.jp") : weatherBefore);
        QCOMPARE(ReadSettingText(f.settings, FavouriteAddressKey(4)),
                 movesFavourite ? std::string("https://tv.example.jp/news/index.html") : favouriteBefore);

        // The same site again asks nothing.
        f.boxes.shown.clear();
        // The offer depends on the listings site having changed in this dialog. In the row "both,
        // kept" the other two still have their old addresses, but a save without a new site must
        // not ask again.
        auto again = f.Open();
        Named<QPushButton>(*again, "Command1")->click();
        QVERIFY(f.boxes.shown.isEmpty());
    }

    void nonWebAddressIsRefused_data()
    {
        QTest::addColumn<bool>("listings");
        QTest::addColumn<QString>("address");
        const std::pair<const char*, const char*> cases[] = {
            {"empty", ""}, {"no scheme", "tv.example.jp"}, {"ftp", "ftp://tv.example.jp"},
            {"file", "file:///etc/passwd"}, {"scheme only", "https://"}, {"blank inside", "http://tv .jp"}};
        // Runs the six bad addresses through both fields, giving 12 rows. The joined name is a
        // temporary, which is enough because newRow copies it.
        for (const bool listings : {true, false})
            for (const auto& [name, address] : cases)
                QTest::newRow((std::string(listings ? "listings, " : "weather, ") + name).c_str())
                    << listings << QString::fromUtf8(address);
    }

    // One bad address stops the whole save: the cleared Check3 is valid by itself, but it must not
    // reach the file either. The file stores check3 as 1 beforehand so that a partial save would
    // show in the bytes.
    void nonWebAddressIsRefused()
    {
        QFETCH(bool, listings);
        QFETCH(QString, address);
        Fixture f;
        WriteSetting(f.settings, SettingKey::ListingsSite, "http://before.example");
        WriteSetting(f.settings, SettingKey::KeepStoredDays, "1");
        const std::string before = ReadFileBytes(f.settings.Path());
        auto dialog = f.Open();
        QLineEdit* field = listings ? Named<QLineEdit>(*dialog, "Text1") : Named<QLineEdit>(*dialog, "Text2");
        field->setText(address);
        Named<QCheckBox>(*dialog, "Check3")->setChecked(false);
        Named<QPushButton>(*dialog, "Command1")->click();

        QCOMPARE(f.boxes.shown.size(), 1);
        const QString name = listings ? QStringLiteral("番組表サイト") : QStringLiteral("天気サイト");
        QCOMPARE(f.boxes.shown.front(), name + QStringLiteral("のアドレスが正しくありません。\r\n"
                                                             "http:// または https:// で始まるアドレスを入力してください。"));
        QVERIFY(dialog->isVisible());
        // The focus goes to the field at fault, but a window that the platform has not activated
        // has no focus widget at all, so that case is accepted too.
        QVERIFY(field->hasFocus() || !QApplication::focusWidget());
        QCOMPARE(ReadFileBytes(f.settings.Path()), before);

        // Mended, the same dialog saves.
        field->setText(QStringLiteral("http://mended.example"));
        Named<QPushButton>(*dialog, "Command1")->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(f.Site(listings ? "listings" : "weather"), std::string("http://mended.example"));
        QCOMPARE(f.Past("check3"), std::string("0"));
    }

    void outerSizeAndTabOrder()
    {
        Fixture f;
        auto dialog = f.Open();
        // The outer size counts the frame; it grows beyond 4020 x 2070 only as far as the controls
        // need in the font at hand (with a margin of 60 twips).
        QRect around;
        for (QWidget* control : QList<QWidget*>{Named<QCheckBox>(*dialog, "Check1"), Named<QCheckBox>(*dialog, "Check5"), Named<QCheckBox>(*dialog, "Check3"), Named<QCheckBox>(*dialog, "Check6"),
                                                Named<QCheckBox>(*dialog, "Check8"), Named<QPushButton>(*dialog, "Command1"), Named<QLabel>(*dialog, "Label1"), Named<QLineEdit>(*dialog, "Text1"),
                                                Named<QLabel>(*dialog, "Label2"), Named<QLineEdit>(*dialog, "Text2")}) {
            QVERIFY2(dialog->rect().contains(control->geometry()), qPrintable(control->objectName()));
            // Text that is wider than its control would be cut off, so boxes and labels must reach
            // their size hint. The button is let off because it keeps its fixed design size, and
            // the line edits because their text scrolls.
            QVERIFY2(control->width() >= control->sizeHint().width() || control == Named<QPushButton>(*dialog, "Command1") ||
                         qobject_cast<QLineEdit*>(control) != nullptr,
                     qPrintable(control->objectName()));
            around = around.united(control->geometry());
        }
        // frameGeometry() includes the window's border and title bar and size() does not, so the
        // difference is what the frame adds.
        const QSize outer = dialog->frameGeometry().size();
        const QSize frame = outer - dialog->size();
        // QRect::right() is the last pixel inside, hence the + 1: a control at x 10 with width 20
        // has right() 29 and needs 30 pixels. At 15 twips per pixel the margin adds 4 more.
        const QSize needed(around.right() + 1 + TwipsToPixels(60), around.bottom() + 1 + TwipsToPixels(60));
        QCOMPARE(outer.width(), std::max(TwipsToPixels(4020), needed.width() + frame.width()));
        QCOMPARE(outer.height(), std::max(TwipsToPixels(2070), needed.height() + frame.height()));
        QVERIFY(!(dialog->windowFlags() & Qt::WindowMaximizeButtonHint));
        QList<QWidget*> order;
        // The focus chain is a ring, so the loop is bounded by count. It also runs through widgets
        // that Tab skips; the hidden boxes and the labels must therefore not stand between these
        // eight.
        for (QWidget* w = Named<QCheckBox>(*dialog, "Check1"); order.size() < 8; w = w->nextInFocusChain())
            order.append(w);
        QCOMPARE(order, (QList<QWidget*>{Named<QCheckBox>(*dialog, "Check1"), Named<QCheckBox>(*dialog, "Check5"), Named<QCheckBox>(*dialog, "Check3"), Named<QCheckBox>(*dialog, "Check6"),
                                         Named<QCheckBox>(*dialog, "Check8"), Named<QLineEdit>(*dialog, "Text1"), Named<QLineEdit>(*dialog, "Text2"), Named<QPushButton>(*dialog, "Command1")}));
    }
};

// Supplies main() with a QApplication, which widgets need. The moc include below belongs to it,
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(FrmSetTest)
#include "frmSetTest.moc"
