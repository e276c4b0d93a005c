// End to end: the search window over a sample store, with the real browser view. A hit in the
// evening of the chosen region's page that is not the first of its hour, chosen with Enter, shows that
// page at the hit's hour with the hit's own cell marked, in view and clear of the search window.
#include "dialogs/frmSearch.h"
#include "model/ListingStore.h"
#include "model/SettingsKeys.h"
#include "support/WebEngineTestSupport.h"
#include "support/RunProcess.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempFolder.h"
#include "support/WaitUntil.h"
#include "viewer/ProgramDialogs.h"
#include "viewer/QtWebBrowser.h"
#include "viewer/SiteImportAndSurvey.h"
#include "viewer/frmSorenta.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QtTest>
#include <unistd.h>

using namespace sorenta;

namespace {

constexpr int kGenerousMs = 120000;

QVariant Evaluate(QtWebBrowser& browser, const QString& script) { return EvaluateInViewerWorld(browser, script, kGenerousMs); }

// The whole screen once drawn, for a look at the hit as the user sees it: build/screenshots/search-hit.png.
void SaveScreenshot(QWidget& window, QtWebBrowser& browser)
{
    QDir().mkpath(QStringLiteral(GETSORENTA_BIN_DIR "/../screenshots"));
    QImage image;
    WaitUntil([&] {
        image = window.screen()->grabWindow(0).toImage();
        return !image.isNull() && image.copy(QRect(browser.mapToGlobal(QPoint(0, 0)), browser.size())).pixel(5, 5) != 0;
    }, kGenerousMs);
    if (!image.isNull())
        image.save(QStringLiteral(GETSORENTA_BIN_DIR "/../screenshots/search-hit.png"));
}

}  // namespace

class frmSearchEndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void aHitShowsItsOwnCellClearOfTheSearchWindow()
    {
        TempFolder folder;
        const ProcessResult generated =
            RunProgram("sample-site", {"generate-store", folder.path().string(), "--days", "2", "--today", "2003/11/13"});
        QCOMPARE(generated.status, 0);
        const SettingsFile settings(SettingsFilePath(folder.path()));
        WriteSetting(settings, SettingKey::ChosenRegion, "8");
        WriteSetting(settings, SettingKey::WindowState, "0");
        WriteSetting(settings, SettingKey::WindowLeft, "0");
        WriteSetting(settings, SettingKey::WindowTop, "0");
        const FixedClock clock({{2003, 11, 13}, 6, 0});
        ScriptedMessageBoxes boxes;
        ProgramDialogs dialogs(folder.path(), settings, clock, boxes);
        SiteImportAndSurvey work(folder.path(), settings, clock);
        auto* browser = new QtWebBrowser({.programFolder = QString::fromStdString(folder.path().string())});
        frmSorenta window(ViewerContext{folder.path(), settings, clock, boxes, browser, dialogs, work});
        QVERIFY(window.Load());
        window.ShowLoaded();
        window.resize(1400, 800);
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        window.findChild<QPushButton*>("CommandSearch")->click();
        auto* search = window.findChild<frmSearch*>("frmSearch");
        QVERIFY(search != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(search));
        // The search window stands over the middle of the page, as it opens.
        search->move(window.geometry().center() - QPoint(search->width() / 2, search->height() / 3));
        auto* list = search->findChild<QTreeWidget*>("hitList");
        search->findChild<QRadioButton*>("chosenRegionOption")->setChecked(true);
        auto* edit = search->findChild<QLineEdit*>("queryEdit");
        edit->setText(QStringLiteral("ニュース"));
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(WaitUntil([&] { return !search->IsSearching(); }, kGenerousMs));

        // An evening hit of 11/13 in 東京 that is not the first of its hour: the second of two hits
        // of one hour with different texts.
        QTreeWidgetItem* chosen = nullptr;
        QTreeWidgetItem* firstOfHour = nullptr;
        for (int row = 1; row < list->topLevelItemCount() && chosen == nullptr; ++row) {
            QTreeWidgetItem* before = list->topLevelItem(row - 1);
            QTreeWidgetItem* item = list->topLevelItem(row);
            QCOMPARE(item->text(2), QString("東京"));
            if (item->text(0).startsWith("2003/11/13") && item->text(1).chopped(1).toInt() >= 18
                && before->text(0) == item->text(0) && before->text(1) == item->text(1) && before->text(3) != item->text(3)) {
                chosen = item;
                firstOfHour = before;
            }
        }
        QVERIFY(chosen != nullptr);
        const int hour = chosen->text(1).chopped(1).toInt();

        list->setFocus();
        list->setCurrentItem(chosen);
        QTest::keyClick(list->viewport(), Qt::Key_Return);
        QCOMPARE(window.ShownHour(), hour);
        const QString page = QString::fromStdString((HtmlFolder(folder.path()) / "0820031113.htm").string());
        QCOMPARE(browser->LocationURL(), QUrl::fromLocalFile(page).toString() + "#L" + QString::number(hour - 1));

        // The marked cell is the chosen hit's own: its text is the hit's line, not the first hit's of the hour.
        const QString cellText = QStringLiteral(
            "(function(){var c=document.querySelector('[data-getsorenta-hit=cell]');"
            "return c?c.textContent.replace(/[\\s\\u3000]+/g,' ').trim():'';})()");
        QVERIFY(WaitUntil([&] { return !Evaluate(*browser, cellText).toString().isEmpty(); }, kGenerousMs));
        const QString marked = Evaluate(*browser, cellText).toString();
        const auto lineStart = [](QString line) { return line.remove(QStringLiteral("…")).left(12); };
        QVERIFY2(marked.contains(lineStart(chosen->text(3))), qPrintable(marked + " / " + chosen->text(3)));
        QVERIFY2(!marked.contains(lineStart(firstOfHour->text(3))), qPrintable(marked + " / " + firstOfHour->text(3)));
        QVERIFY(Evaluate(*browser, "window.getSelection().toString()").toString().contains(QStringLiteral("ニュース")));

        // The hit's text in view below the channel row, and not under the search window (the cell of
        // a long programme is taller than the view).
        const QVariantList box = Evaluate(*browser, QStringLiteral(
            "(function(){var r=window.getSelection().getRangeAt(0).getBoundingClientRect();"
            "var head=parseFloat(getComputedStyle(document.documentElement).scrollPaddingTop)||0;"
            "return [r.left,r.top,r.width,r.height,head,window.innerHeight];})()")).toList();
        QCOMPARE(box.size(), 6);
        QVERIFY2(box[1].toDouble() >= box[4].toDouble() && box[1].toDouble() + box[3].toDouble() <= box[5].toDouble(),
                 qPrintable(QStringLiteral("text top %1 height %2 view %3..%4").arg(box[1].toDouble()).arg(box[3].toDouble())
                                .arg(box[4].toDouble()).arg(box[5].toDouble())));
        const QRect textOnScreen(browser->mapToGlobal(QPoint(box[0].toInt(), box[1].toInt())), QSize(box[2].toInt(), box[3].toInt()));
        QVERIFY2(!textOnScreen.intersects(search->frameGeometry()),
                 qPrintable(QStringLiteral("text %1,%2 %3x%4").arg(textOnScreen.x()).arg(textOnScreen.y()).arg(textOnScreen.width()).arg(textOnScreen.height())));
        QVERIFY(Evaluate(*browser, "window.scrollY").toInt() > 1000);
        SaveScreenshot(window, *browser);
        window.close();
    }
};

int main(int argc, char* argv[]) { return RunWebEngineTest<frmSearchEndToEndTest>(argc, argv); }

#include "frmSearchE2eXvfbTest.moc"
