// What is on air, in the real browser view of the main window over the sample site's store, with the
// clock fixed and moved by the test: the programmes on air and over, the line of the minute in its
// hour row, the change of broadcast day at 5:00; then the 今・次 window and a choice in it. Leaves the
// screenshots screenshots/onair-page-2000.png, now-next-window.png and now-next-series.png in the build
// folder.
#include "Programmes.h"
#include "model/ListingStore.h"
#include "model/SettingsKeys.h"
#include "support/RunProcess.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TempFolder.h"
#include "support/WaitUntil.h"
#include "support/WebEngineTestSupport.h"
#include "text/CodePage932.h"
#include "viewer/NowNextWindow.h"
#include "viewer/OnAirMarker.h"
#include "viewer/ProgramDialogs.h"
#include "viewer/QtWebBrowser.h"
#include "viewer/SiteImportAndSurvey.h"
#include "viewer/frmSorenta.h"

#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

using namespace sorenta;

namespace {

constexpr int kGenerousMs = 120000;
constexpr RegionIndex kTokyo = 8;
const Date kToday{2003, 11, 13};

QVariant Evaluate(QtWebBrowser& browser, const QString& script) { return EvaluateInViewerWorld(browser, script, kGenerousMs); }

// What the page marks: the texts of the parts on air and over (blanks as one space), and the line's
// hour with its height in its hour row (0 at the row's top, 1 at its foot); no line: hour -1.
struct Marks {
    QStringList onAir;
    QStringList over;
    int lineHour = -1;
    double lineAt = -1;
};

Marks ReadMarks(QtWebBrowser& browser)
{
    const QVariantMap read = Evaluate(browser, QStringLiteral(R"JS((function () {
        function text(e) { return e.textContent.replace(/[\s\u3000]+/g, ' ').trim(); }
        var on = [].map.call(document.querySelectorAll('.getsorenta-onair'), text);
        var over = [].map.call(document.querySelectorAll('.getsorenta-over'), text);
        var line = document.getElementById('getsorenta-now-line'), hour = -1, at = -1;
        if (line) {
          hour = Number(line.getAttribute('data-hour'));
          var row = document.getElementsByName('L' + hour)[0].closest('td').getBoundingClientRect();
          at = (line.getBoundingClientRect().top + 1 - row.top) / row.height;
        }
        // Only a part that is drawn so counts.
        on = on.filter(function (t, i) { return getComputedStyle(document.querySelectorAll('.getsorenta-onair')[i]).backgroundImage.indexOf('gradient') >= 0; });
        over = over.filter(function (t, i) { return getComputedStyle(document.querySelectorAll('.getsorenta-over')[i]).color === 'rgb(154, 154, 154)'; });
        return {on: on, over: over, hour: hour, at: at};
    })())JS")).toMap();
    return {read.value("on").toStringList(), read.value("over").toStringList(), read.value("hour").toInt(),
            read.value("at").toDouble()};
}

// The parts that start a programme (a cell that only carries one on from an earlier hour shows "↓").
QStringList Started(QStringList texts)
{
    texts.removeIf([](const QString& text) { return text.startsWith(QStringLiteral("↓")); });
    return texts;
}

QString ClockText(int minute) { return QStringLiteral("%1:%2").arg(minute / 60 % 24).arg(minute % 60, 2, 10, QLatin1Char('0')); }

// The programmes the site served for Tokyo on the day, as their cells begin ("20:00 title"), on air
// at the minute and over by it.
struct Expected {
    QStringList onAir;
    QStringList over;
};

Expected ExpectedAt(const Date& day, int minute)
{
    Expected expected;
    const std::size_t channels = site::ChannelsOf(kTokyo).size();
    for (std::size_t c = 0; c < channels; ++c) {
        for (const site::Programme& p : site::ScheduleOf(kTokyo, day, static_cast<int>(c))) {
            const QString begins = (ClockText(p.start) + " " + QString::fromStdString(p.title)).simplified();
            const int stop = std::min(p.start + p.length, 29 * 60);
            if (stop <= minute)
                expected.over.append(begins);
            else if (p.start <= minute)
                expected.onAir.append(begins);
        }
    }
    return expected;
}

// Every text expected begins one of the texts shown, each shown text taken once, and no text is left.
bool BeginsEach(QStringList shown, const QStringList& expected, QString& why)
{
    for (const QString& begins : expected) {
        const auto found = std::find_if(shown.begin(), shown.end(), [&](const QString& text) { return text.startsWith(begins); });
        if (found == shown.end()) {
            why = "not marked: " + begins;
            return false;
        }
        shown.erase(found);
    }
    if (!shown.isEmpty()) {
        why = "marked too: " + shown.first();
        return false;
    }
    return true;
}

bool MarksAre(QtWebBrowser& browser, const Date& day, int minute, QString& why)
{
    const Marks marks = ReadMarks(browser);
    const Expected expected = ExpectedAt(day, minute);
    if (!BeginsEach(Started(marks.onAir), expected.onAir, why))
        return false;
    if (!BeginsEach(Started(marks.over), expected.over, why)) {
        why = "over: " + why;
        return false;
    }
    if (marks.lineHour != minute / 60) {
        why = QStringLiteral("line in the row of %1").arg(marks.lineHour);
        return false;
    }
    const double wanted = (minute % 60) / 60.0;
    if (std::abs(marks.lineAt - wanted) > 0.05) {
        why = QStringLiteral("line at %1 of its row, not %2").arg(marks.lineAt).arg(wanted);
        return false;
    }
    return true;
}

// True when the image holds a pixel of the colour: the frame of a programme on air is drawn.
bool HasColour(const QImage& image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xffffff) == (colour & 0xffffff))
                return true;
    return false;
}

// True when at least one pixel in a hundred of the area differs from its corner's colour.
bool HasDrawing(const QImage& image)
{
    const QRgb background = image.pixel(0, 0);
    qsizetype differing = 0;
    qsizetype sampled = 0;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3, ++sampled)
            differing += image.pixel(x, y) != background ? 1 : 0;
    return differing * 100 > sampled;
}

// The screen's pixels of the area (the view draws through the GPU path, which a widget grab misses),
// once ready says the screen shows what it must, into build/screenshots; the image saved, or a null
// one.
QImage SaveScreenshot(QScreen* screen, const QRect& area, const std::function<bool(const QImage&)>& ready, const QString& name)
{
    QDir().mkpath(QStringLiteral(GETSORENTA_BIN_DIR "/../screenshots"));
    const QString path = QStringLiteral(GETSORENTA_BIN_DIR "/../screenshots/") + name;
    QImage image;
    const bool ok = WaitUntil([&] {
        image = screen->grabWindow(0).toImage();
        return !image.isNull() && ready(image);
    }, kGenerousMs);
    if (!ok || !image.copy(area).save(path))
        return {};
    qInfo("screenshot: %s", qPrintable(path));
    return image.copy(area);
}

QRect OnScreen(const QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); }

}  // namespace

class OnAirTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const ProcessResult generated =
            RunProgram("sample-site", {"generate-store", folder_.path().string(), "--days", "3", "--today", "2003/11/13"});
        QCOMPARE(generated.status, 0);
    }

    void theMarksFollowTheClockAcrossFiveOClock()
    {
        const SettingsFile settings(SettingsFilePath(folder_.path()));
        WriteSetting(settings, SettingKey::ChosenRegion, kTokyo);
        WriteSetting(settings, SettingKey::WindowState, 0);
        WriteSetting(settings, SettingKey::WindowLeft, 0);
        WriteSetting(settings, SettingKey::WindowTop, 0);
        FixedClock clock({kToday, 20, 0});
        ScriptedMessageBoxes boxes;
        ProgramDialogs dialogs(folder_.path(), settings, clock, boxes);
        SiteImportAndSurvey work(folder_.path(), settings, clock);
        auto* browser = new QtWebBrowser({.programFolder = QString::fromStdString(folder_.path().string())});
        frmSorenta window(ViewerContext{folder_.path(), settings, clock, boxes, browser, dialogs, work});
        QVERIFY(window.Load());
        window.ShowLoaded();
        window.setGeometry(window.screen()->geometry());
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* marker = window.findChild<OnAirMarker*>("onAirMarker");
        QVERIFY(marker != nullptr);
        QString why;

        // 20:00 of the day shown: the page of 20:00 as 現在 shows it, with the marks.
        QVERIFY(WaitUntil([&] { return browser->LocationURL().endsWith("0820031113.htm#L19") && !browser->page()->isLoading(); },
                          kGenerousMs));
        QVERIFY2(WaitUntil([&] { return MarksAre(*browser, kToday, 20 * 60, why); }, kGenerousMs), qPrintable(why));
        // Once the page is drawn with the frames of the programmes on air.
        QVERIFY(!SaveScreenshot(window.screen(), window.screen()->geometry(), [&](const QImage& screen) {
                     const QImage page = screen.copy(OnScreen(browser));
                     return HasDrawing(page) && HasColour(page, qRgb(0xe8, 0x59, 0x0c));
                 }, QStringLiteral("onair-page-2000.png")).isNull());

        // Half an hour on, without a reload: the line halfway down the row of 20.
        QSignalSpy loads(browser, &QWebEngineView::loadStarted);
        clock.Set({kToday, 20, 30});
        marker->Tick();
        QVERIFY2(WaitUntil([&] { return MarksAre(*browser, kToday, 20 * 60 + 30, why); }, kGenerousMs), qPrintable(why));
        // At 4:59 of the next date the day is still the one shown: its last programmes are on air.
        clock.Set({kToday.AddDays(1), 4, 59});
        marker->Tick();
        QVERIFY2(WaitUntil([&] { return MarksAre(*browser, kToday, 28 * 60 + 59, why); }, kGenerousMs), qPrintable(why));
        QCOMPARE(loads.size(), 0);

        // 5:00 begins the next broadcast day: the page shown is no longer today's and loses every mark.
        clock.Set({kToday.AddDays(1), 5, 0});
        marker->Tick();
        QVERIFY(WaitUntil([&] {
            const Marks marks = ReadMarks(*browser);
            return marks.onAir.isEmpty() && marks.over.isEmpty() && marks.lineHour == -1;
        }, kGenerousMs));
        QCOMPARE(loads.size(), 0);
        // 現在 shows the new day's page, marked at its first minute.
        window.findChild<QPushButton*>("Command14")->click();
        QVERIFY(WaitUntil([&] { return browser->LocationURL().endsWith("0820031114.htm#L4") && !browser->page()->isLoading(); },
                          kGenerousMs));
        QVERIFY2(WaitUntil([&] { return MarksAre(*browser, kToday.AddDays(1), 5 * 60, why); }, kGenerousMs), qPrintable(why));
        window.close();
    }

    void theNowNextWindowShowsAChosenProgrammesHour()
    {
        const SettingsFile settings(SettingsFilePath(folder_.path()));
        WriteSetting(settings, SettingKey::ChosenRegion, kTokyo);
        FixedClock clock({kToday, 20, 0});
        ScriptedMessageBoxes boxes;
        ProgramDialogs dialogs(folder_.path(), settings, clock, boxes);
        SiteImportAndSurvey work(folder_.path(), settings, clock);
        auto* browser = new QtWebBrowser({.programFolder = QString::fromStdString(folder_.path().string())});
        frmSorenta window(ViewerContext{folder_.path(), settings, clock, boxes, browser, dialogs, work});
        QVERIFY(window.Load());
        window.ShowLoaded();
        window.setGeometry(window.screen()->geometry());
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        window.findChild<QPushButton*>("CommandNowNext")->click();
        auto* nowNext = window.findChild<NowNextWindow*>("NowNextWindow");
        QVERIFY(nowNext != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(nowNext));
        nowNext->setGeometry(QRect(window.screen()->geometry().center() - QPoint(420, 250), QSize(900, 560)));
        auto* list = nowNext->findChild<QTreeWidget*>("nowNextList");
        QVERIFY(WaitUntil([&] { return !nowNext->IsReading() && list->topLevelItemCount() == 20; }, kGenerousMs));
        const QImage nowNextShot = SaveScreenshot(
            window.screen(), nowNext->frameGeometry(), [&](const QImage& screen) { return HasDrawing(screen.copy(OnScreen(list))); },
            QStringLiteral("now-next-window.png"));
        QVERIFY(!nowNextShot.isNull());
        auto* series = nowNext->findChild<QTreeWidget*>("seriesList");
        nowNext->findChild<QTabWidget*>("nowNextPages")->setCurrentWidget(series);
        QVERIFY(series->topLevelItemCount() > 0 && !series->topLevelItem(0)->text(3).isEmpty());
        // Once the screen shows the other page.
        QVERIFY(!SaveScreenshot(window.screen(), nowNext->frameGeometry(), [&](const QImage& screen) {
                     return HasDrawing(screen.copy(OnScreen(series))) && screen.copy(nowNext->frameGeometry()) != nowNextShot;
                 }, QStringLiteral("now-next-series.png")).isNull());
        nowNext->findChild<QTabWidget*>("nowNextPages")->setCurrentWidget(list);

        // The programme after the first channel's current one, chosen with Enter: its page at its hour.
        QTreeWidgetItem* next = list->topLevelItem(1);
        QCOMPARE(next->text(1), QString("次"));
        const int hour = next->text(2).section(':', 0, 0).toInt();
        list->setFocus();
        list->setCurrentItem(next);
        QTest::keyClick(list->viewport(), Qt::Key_Return);
        QCOMPARE(window.ShownHour(), hour);
        QVERIFY(browser->LocationURL().endsWith(QStringLiteral("0820031113.htm#L%1").arg(hour - 1)));
        nowNext->close();
        window.close();
    }

    void cellsOfSeveralProgrammesRowsAndColumns()
    {
        // Two programmes in one cell without blocks, an hour cell over two rows, a cell over two
        // channels, and cells that carry a programme on.
        TempFolder folder;
        std::filesystem::create_directories(HtmlFolder(folder.path()));
        const std::filesystem::path path = HtmlFolder(folder.path()) / LocalPageName(0, kTokyo, kToday);
        const std::string stored = Utf8ToCp932(
            "<table border=1>"
            "<tr><td>時</td><td><img src=\"../image/a.gif\" alt=\"A\">A</td><td><img src=\"../image/b.gif\" alt=\"B\">B</td>"
            "<td><img src=\"../image/c.gif\" alt=\"C\">C</td></tr>"
            "<tr><td rowspan=\"2\"><A NAME=\"L20\">20<br>時</td><td>20:00 ニュースA<br>20:30 ドラマA</td>"
            "<td colspan=\"2\">20:00 特番BC</td></tr>"
            "<tr><td>20:45 天気A</td><td>20:40 音楽B</td><td>↓</td></tr>"
            "<tr><td><A NAME=\"L21\">21<br>時</td><td>21:00 映画A</td><td>↓</td><td>21:00 報道C</td></tr>"
            "</table>");
        WriteFileBytes(path, stored);
        auto* browser = new QtWebBrowser({.programFolder = QString::fromStdString(folder.path().string())});
        QWidget holder;
        browser->setParent(&holder);
        holder.resize(900, 600);
        browser->resize(900, 600);
        holder.show();
        QVERIFY(LoadAndWait(*browser, [&] { browser->Navigate(QString::fromStdString(path.string())); }, kGenerousMs));
        browser->MarkOnAir(kToday, 20 * 60 + 35);
        QVERIFY(WaitUntil([&] { return ReadMarks(*browser).lineHour == 20; }, kGenerousMs));
        const Marks marks = ReadMarks(*browser);
        QStringList onAir = marks.onAir;
        onAir.sort();
        QCOMPARE(onAir, (QStringList{"20:00 特番BC", "20:30 ドラマA", "↓"}));
        QCOMPARE(marks.over, QStringList{"20:00 ニュースA"});
        // The hour's cell spans both rows of the hour: the line stands 35 minutes down it.
        QVERIFY2(std::abs(marks.lineAt - 35.0 / 60) < 0.05, qPrintable(QString::number(marks.lineAt)));
        // The stored bytes are as they were.
        QCOMPARE(ReadFileBytes(path), stored);
    }

private:
    TempFolder folder_;
};

int main(int argc, char* argv[]) { return RunWebEngineTest<OnAirTest>(argc, argv); }

#include "OnAirXvfbTest.moc"
