// End to end: the search window over a sample store, with the real browser view. A hit in the
// evening of the chosen region's page, chosen with Enter, shows that page at the hit's hour row and
// highlights the text found there.
#include "dialogs/frmSearch.h"
#include "model/ListingStore.h"
#include "support/WebEngineTestSupport.h"
#include "support/RunProcess.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempFolder.h"
#include "support/WaitUntil.h"
#include "viewer/ProgramDialogs.h"
#include "viewer/QtWebBrowser.h"
#include "viewer/SiteImportAndSurvey.h"
#include "viewer/frmSorenta.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QtTest>
#include <unistd.h>

using namespace sorenta;

namespace {

constexpr int kGenerousMs = 120000;

QVariant Evaluate(QtWebBrowser& browser, const QString& script) { return EvaluateInViewerWorld(browser, script, kGenerousMs); }

}  // namespace

class frmSearchEndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void aHitShowsItsPageAtItsHourWithTheTextHighlighted()
    {
        TempFolder folder;
        const ProcessResult generated =
            RunProgram("sample-site", {"generate-store", folder.path().string(), "--days", "2", "--today", "2003/11/13"});
        QCOMPARE(generated.status, 0);
        const SettingsFile settings(SettingsFilePath(folder.path()));
        settings.WriteIniString("Past", "place", "8");
        settings.WriteIniString("Past", "windowstate", "0");
        settings.WriteIniString("Past", "left", "0");
        settings.WriteIniString("Past", "top", "0");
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
        search->Option1[0]->setChecked(true);
        search->Text1->setText(QStringLiteral("ニュース"));
        QTest::keyClick(search->Text1, Qt::Key_Return);
        QVERIFY(WaitUntil([&] { return !search->IsSearching(); }, kGenerousMs));

        // The first hit of the evening of 11/13 in 東京.
        QTreeWidgetItem* chosen = nullptr;
        for (int row = 0; row < search->List1->topLevelItemCount() && chosen == nullptr; ++row) {
            QTreeWidgetItem* item = search->List1->topLevelItem(row);
            QCOMPARE(item->text(2), QString("東京"));
            if (item->text(0).startsWith("2003/11/13") && item->text(1).chopped(1).toInt() >= 18)
                chosen = item;
        }
        QVERIFY(chosen != nullptr);
        const int hour = chosen->text(1).chopped(1).toInt();

        QSignalSpy found(browser->page(), &QWebEnginePage::findTextFinished);
        search->List1->setFocus();
        search->List1->setCurrentItem(chosen);
        QTest::keyClick(search->List1->viewport(), Qt::Key_Return);
        QCOMPARE(window.ShownHour(), hour);
        const QString page = QString::fromStdString((HtmlFolder(folder.path()) / "0820031113.htm").string());
        QCOMPARE(browser->LocationURL(), QUrl::fromLocalFile(page).toString() + "#L" + QString::number(hour - 1));
        QVERIFY(found.wait(kGenerousMs) || !found.isEmpty());
        const auto result = found.last().first().value<QWebEngineFindTextResult>();
        QVERIFY(result.numberOfMatches() > 1);
        // The place found lies after the hit's hour anchor, not at the page's first "ニュース".
        const int before = Evaluate(*browser, QStringLiteral("(function(){var r=document.createRange();"
                                                             "r.setStart(document.body,0);"
                                                             "r.setEndBefore(document.getElementsByName('L%1')[0]);"
                                                             "return r.toString().split('ニュース').length-1;})()")
                                                  .arg(hour))
                               .toInt();
        QVERIFY(before > 0);
        QVERIFY2(result.activeMatch() > before,
                 qPrintable(QStringLiteral("match %1 of %2, %3 before the anchor")
                                .arg(result.activeMatch())
                                .arg(result.numberOfMatches())
                                .arg(before)));
        QVERIFY(browser->url().toLocalFile() == page);
        // Scrolled down from the top of the page, to the evening.
        QVERIFY(WaitUntil([&] { return Evaluate(*browser, "window.scrollY").toInt() > 1000; }, kGenerousMs));
        window.close();
    }
};

int main(int argc, char* argv[]) { return RunWebEngineTest<frmSearchEndToEndTest>(argc, argv); }

#include "frmSearchE2eXvfbTest.moc"
