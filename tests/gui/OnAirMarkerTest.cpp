// The window's marker of what is on air, with a fake browser: what it tells the browser minute by
// minute across 5:00, and the 今・次 button.
#include "model/SettingsKeys.h"
#include "support/ViewerFixture.h"
#include "viewer/NowNextWindow.h"
#include "viewer/OnAirMarker.h"

#include <QSignalSpy>
#include <QtTest>

using namespace sorenta;

class OnAirMarkerTest : public QObject {
    Q_OBJECT

private slots:
    void theBroadcastDayTurnsAtFiveOClock()
    {
        ViewerFixture viewer({{2003, 11, 14}, 4, 58});
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, 8);
        viewer.Start();
        auto* marker = viewer.window->findChild<OnAirMarker*>("onAirMarker");
        QVERIFY(marker != nullptr);
        using Told = std::vector<std::pair<Date, int>>;
        QCOMPARE(viewer.browser->onAir, (Told{{{2003, 11, 13}, 28 * 60 + 58}}));
        QSignalSpy passed(marker, &OnAirMarker::minutePassed);

        const struct {
            DateTime at;
            Date day;
            int minute;
        } ticks[] = {
            {{{2003, 11, 14}, 4, 59}, {2003, 11, 13}, 28 * 60 + 59},
            {{{2003, 11, 14}, 5, 0}, {2003, 11, 14}, 5 * 60},
            {{{2003, 11, 14}, 23, 59}, {2003, 11, 14}, 23 * 60 + 59},
            {{{2003, 11, 15}, 0, 0}, {2003, 11, 14}, 24 * 60},
        };
        Told expected = viewer.browser->onAir;
        for (const auto& tick : ticks) {
            viewer.clock.Set(tick.at);
            marker->Tick();
            marker->Tick();  // the same minute again tells nothing
            expected.push_back({tick.day, tick.minute});
        }
        QCOMPARE(viewer.browser->onAir, expected);
        QCOMPARE(passed.size(), 4);
    }

    void theNowNextButtonOpensTheWindowOfTheChosenRegion()
    {
        ViewerFixture viewer({{2003, 11, 13}, 20, 0});
        WriteSetting(viewer.settings, SettingKey::ChosenRegion, 8);
        viewer.Start();
        QPushButton* button = viewer.Button("CommandNowNext");
        QVERIFY(button != nullptr);
        QCOMPARE(button->text(), QString("今・次"));
        button->click();
        auto* window = viewer.window->findChild<NowNextWindow*>("NowNextWindow");
        QVERIFY(window != nullptr && window->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!window->IsReading(), 60000);
        QCOMPARE(window->windowTitle(), QString("今・次 — 東京"));
        // Nothing stored: the window says so and offers the import, which is the window's own.
        window->findChild<QPushButton*>("importButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(viewer.work.ImportedRegions(), std::vector<RegionIndex>{8}, 60000);
        QVERIFY(!button->isEnabled());  // busy mode, as for every command
        viewer.work.Release();
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), 60000);
    }
};

QTEST_MAIN(OnAirMarkerTest)
#include "OnAirMarkerTest.moc"
