// The browser's menu of a stored page: a right click on a programme adds its entries to the browser's
// own, a right click elsewhere leaves the menu as it is; the calendar file lands in the download
// folder, readable and inside it whatever the title; the search and the reminder entries.
#ifndef Q_MOC_RUN  // moc cannot read <chrono>
#include "support/WebEngineTestSupport.h"
#endif
#include "support/ReadCalendar.h"
#include "support/TempFolder.h"
#include "support/WaitUntil.h"
#include "text/CodePage932.h"
#include "viewer/ProgrammeMenu.h"
#include "viewer/QtWebBrowser.h"
#include "viewer/ReminderClock.h"

#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QtTest>

using namespace sorenta;

namespace {

// Upper limit for the waits on the browser, in milliseconds. A signal wait ends as soon as the
// signal arrives, so the whole minute passes only when something has failed.
constexpr int kGenerousMs = 60000;

// Two slots; the channel row of logos heads the first and is copied over the second by the view.
const char* const kPage =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\"><title>番組表</title></head><body>"
    "<table border=1><tr><td>時</td><td><img src=\"../image/aa.png\" alt=\"Ａテレビ\"></td>"
    "<td><img src=\"../image/bb.png\" alt=\"Ｂ放送\"></td></tr>\n"
    "<tr><td><a name=\"L21\">21</a>時</td><td>21:00 <span id=\"drama\">夜のドラマ</span><br>出演 ほか<br>"
    "21:30 <span id=\"news\">ニュース</span></td><td><span id=\"arrow\">↓</span></td></tr></table>\n"
    "<table border=1><tr><td><a name=\"L25\">25</a>時</td><td>1:00 <span id=\"late\">../../深夜便</span></td>"
    "<td>1:00 <span id=\"film\">映画</span></td></tr></table></body></html>";

// The order in which directory_iterator yields entries is unspecified, so the names are sorted to
// let callers compare the result with a fixed list. Subfolders are listed by name but not entered,
// and a folder that does not exist makes the iterator throw.
QStringList Names(const std::filesystem::path& folder)
{
    QStringList names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names << QString::fromStdString(entry.path().filename().string());
    names.sort();
    return names;
}

}  // namespace

// Qt Test runs init() before and cleanup() after each test slot, so the slots share no stored
// page, settings or reminders. They reach the menu through RightClick() or Trigger(), then look at
// the entries, the download folder, reminders_ or searched_.
class ProgrammeMenuTest : public QObject {
    Q_OBJECT

private slots:
    // QSignalSpy can record the QMenu* argument of contextMenuShown, and RightClick() can read it
    // back, only if the type is known to the meta-object system.
    void initTestCase() { qRegisterMetaType<QMenu*>(); }
    void init()
    {
        // clock_ outlives the single test and the reminder test moves it to 21:30, so it has to be
        // put back to noon here.
        clock_.Set(kNoon);
        folder_ = std::make_unique<TempFolder>();
        std::filesystem::create_directories(*folder_ / "image");
        QImage logo(20, 10, QImage::Format_RGB32);
        logo.fill(Qt::blue);
        QVERIFY(logo.save(QString::fromStdString((*folder_ / "image" / "aa.png").string())));
        QVERIFY(logo.save(QString::fromStdString((*folder_ / "image" / "bb.png").string())));
        // The page declares Shift_JIS, so the UTF-8 literal is converted before it is written. The
        // file name matters too: 1320261221 yields region 13 and the date 2026-12-21 that the
        // tests expect, and the html folder beside image makes ../image/aa.png resolve.
        WriteFileBytes(*folder_ / "html" / "1320261221.htm", Utf8ToCp932(kPage));
        settings_ = std::make_unique<SettingsFile>(*folder_ / "iniSRT_V.ini");
        reminders_ = std::make_unique<ReminderClock>(folder_->path(), *settings_, clock_);
        downloads_ = QString::fromStdString((*folder_ / "Downloads").string());
        browser_ = std::make_unique<QtWebBrowser>(QtWebBrowserSetup{
            .programFolder = QString::fromStdString(folder_->path().string()),
            .downloadFolder = [this] { return downloads_; }});
        // The setup holds raw pointers to the browser, settings, clock and reminders, so these are
        // built first and must outlive the menu.
        menu_ = std::make_unique<ProgrammeMenu>(ProgrammeMenu::Setup{
            browser_.get(), folder_->path(), settings_.get(), &clock_, reminders_.get(),
            [this] { return browser_->DownloadFolder(); }, [this](const QString& title) { searched_ = title; }});
        browser_->OnStoredPageMenu([this](const std::string& pageName, const PageSpot& spot, QMenu& menu) {
            menu_->AddEntries(pageName, spot, menu);
        });
        browser_->resize(900, 600);
        browser_->show();
        const QString path = QString::fromStdString((*folder_ / "html" / "1320261221.htm").string());
        // The page has two tables and no thead of its own, so the count of two awaited below shows
        // that the view has reworked both. Clicks measured earlier could miss, as an added row
        // pushes the second slot down.
        QVERIFY(LoadAndWait(*browser_, [&] { browser_->Navigate(path); }, kGenerousMs));
        // The view's channel row is in place (its copy over the second slot).
        QVERIFY(WaitUntil([&] { return EvaluateInViewerWorld(*browser_, "document.querySelectorAll('thead').length", kGenerousMs).toInt() == 2; },
                          kGenerousMs));
    }
    void cleanup()
    {
        // NoticeText() reads the message boxes that are still open, so one left over from this
        // test would show up in the next test's text.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox*>(widget) != nullptr)
                widget->deleteLater();
        // Reverse order of construction: menu_ points to the others, and the folder goes last
        // because the objects before it were given paths inside it.
        menu_.reset();
        browser_.reset();
        reminders_.reset();
        settings_.reset();
        folder_.reset();
    }

    void aRightClickOnAProgrammeAddsItsEntriesAndElsewhereNone()
    {
        // "news" shares its cell with "drama", so the spot inside the cell decides between them.
        // "film" stands at 1:00 under hour 25 of the page for 12/21 and therefore belongs to 12/22
        // at 01:00. The arrow's cell holds no programme.
        const struct {
            const char* id;
            const char* heading;  // empty: no programme there
        } cases[] = {
            {"drama", "12/21(月) 21:00 Ａテレビ 夜のドラマ [栃木]"},
            {"news", "12/21(月) 21:30 Ａテレビ ニュース [栃木]"},
            {"film", "12/22(火) 01:00 Ｂ放送 映画 [栃木]"},
            {"arrow", ""},
        };
        for (const auto& c : cases) {
            QMenu* menu = RightClick(c.id);
            QVERIFY2(menu != nullptr, c.id);
            QAction* heading = menu->findChild<QAction*>("programmeHeading");
            QStringList ours;
            QStringList others;
            // The object name tells the two groups apart: the programme entries have one, the
            // browser's own do not. Unnamed separators are left out, and the menu's order is kept,
            // so the comparison below also checks the order.
            for (QAction* action : menu->actions()) {
                if (action->objectName().isEmpty() && !action->isSeparator())
                    others << action->text();
                else if (!action->objectName().isEmpty())
                    ours << action->text();
            }
            // The browser's own entries stay, in Japanese.
            QVERIFY2(others.contains(QStringLiteral("戻る")) && others.contains(QStringLiteral("ページを保存")),
                     qPrintable(others.join(",")));
            if (*c.heading == '\0') {
                QVERIFY2(ours.isEmpty(), qPrintable(ours.join(",")));
            } else {
                QVERIFY(heading != nullptr);
                QCOMPARE(heading->text(), QString::fromUtf8(c.heading));
                QCOMPARE(ours, (QStringList{QString::fromUtf8(c.heading), "カレンダーに追加", "この番組を検索", "5分前に通知"}));
            }
            menu->close();
        }
    }

    void theCalendarFileStaysInTheDownloadFolderWhateverTheTitle()
    {
        // The title is ../../深夜便. The expected file name fits slashes turned into underscores and
        // the leading dots dropped, while the calendar entry below keeps the title unchanged.
        Trigger("late", "addToCalendarAction");
        const std::filesystem::path file = std::filesystem::path(downloads_.toStdString()) / "_.._深夜便.ics";
        QVERIFY(WaitUntil([&] { return std::filesystem::exists(file); }, kGenerousMs));
        const ProcessResult read = ReadCalendarBack(file);
        // Japan is nine hours ahead of UTC, so 01:00 on the 22nd reads as 16:00 on the 21st. The
        // end is 05:00 Japanese time, with no later programme in the column to set it. The alarm
        // of -1 day, 23:50:00 is minus ten minutes (-24:00 + 23:50), used here without a reminder.
        QCOMPARE(read.status, 0);
        QCOMPARE(QString::fromStdString(read.out),
                 QString("20261222T0100-13-aa.tochigi@getsorenta|../../深夜便|2026-12-21T16:00:00+00:00"
                         "|2026-12-21T20:00:00+00:00||Ａテレビ (栃木)|-1 day, 23:50:00 DISPLAY\n"));
        // One file in the download folder, an unchanged html folder and no trace of the title in
        // the program folder show that the dots in the title led nowhere else.
        QCOMPARE(Names(file.parent_path()), QStringList{"_.._深夜便.ics"});
        QCOMPARE(Names(*folder_ / "html"), QStringList{"1320261221.htm"});
        QVERIFY(!Names(folder_->path()).join("|").contains("深夜便"));
        QVERIFY(WaitUntil([&] { return NoticeText().contains(QString::fromStdString(file.string())); }, kGenerousMs));
        // A second time: a free name beside the first.
        Trigger("late", "addToCalendarAction");
        QVERIFY(WaitUntil([&] { return std::filesystem::exists(file.parent_path() / "_.._深夜便 (2).ics"); }, kGenerousMs));
    }

    void theSearchAndTheReminderEntries()
    {
        Trigger("film", "searchProgrammeAction");
        QCOMPARE(searched_, QString("映画"));

        Trigger("film", "reminderAction");
        // Built by hand to look the reminder up: the channel id comes from the logo bb.png, and
        // the start is the calendar time 01:00 on the 22nd, not hour 25.
        Programme film;
        film.region = 13;
        film.channelId = "bb.tochigi";
        film.start = DateTime{Date{2026, 12, 22}, 1, 0};
        film.title = "映画";
        QVERIFY(reminders_->ReminderOf(film));
        // The menu is opened afresh because the entry's text depends on whether a reminder is set
        // when the entries are added.
        QMenu* menu = RightClick("film");
        QVERIFY(menu != nullptr);
        QCOMPARE(menu->findChild<QAction*>("reminderAction")->text(), QString("通知を取り消す（5分前に通知の予定）"));
        // The calendar file carries the reminder's alarm.
        menu->findChild<QAction*>("addToCalendarAction")->trigger();
        menu->close();
        const std::filesystem::path file = std::filesystem::path(downloads_.toStdString()) / "映画.ics";
        QVERIFY(WaitUntil([&] { return std::filesystem::exists(file); }, kGenerousMs));
        QVERIFY(ReadFileBytes(file).find("TRIGGER:-PT5M") != std::string::npos);

        // The same entry works as a switch: the first trigger set the reminder, this one takes it
        // back.
        Trigger("film", "reminderAction");
        QVERIFY(!reminders_->ReminderOf(film));

        // Once the programme has ended there is nothing to remind of.
        clock_.Set(DateTime{Date{2026, 12, 21}, 21, 30});
        menu = RightClick("drama");
        QVERIFY(menu != nullptr);
        QAction* remind = menu->findChild<QAction*>("reminderAction");
        QCOMPARE(remind->text(), QString("5分前に通知（放送は終わりました）"));
        QVERIFY(!remind->isEnabled());
        menu->close();
    }

private:
    // A real right click in the middle of the element; the menu once it shows.
    QMenu* RightClick(const QString& id)
    {
        // getBoundingClientRect gives positions relative to the visible part of the page, which
        // serve directly as widget coordinates. Nothing is scrolled here, so the element must
        // already lie within the window.
        const QVariantList centre =
            EvaluateInViewerWorld(*browser_,
                                  QStringLiteral("(function(){var r=document.getElementById('%1').getBoundingClientRect();"
                                                 "return [r.left+r.width/2, r.top+r.height/2];})()")
                                      .arg(id),
                                  kGenerousMs)
                .toList();
        // QWebEngineView takes mouse input through its focus proxy, a child widget, so a click
        // sent to the view itself would not reach the page.
        if (centre.size() != 2 || browser_->focusProxy() == nullptr)
            return nullptr;
        // The spy has to exist before the click, or a menu shown at once would be missed.
        QSignalSpy shown(browser_.get(), &QtWebBrowser::contextMenuShown);
        QTest::mouseClick(browser_->focusProxy(), Qt::RightButton, {}, QPoint(centre[0].toInt(), centre[1].toInt()));
        if (!shown.wait(kGenerousMs))
            return nullptr;
        return shown.first().first().value<QMenu*>();
    }
    // A failed QVERIFY leaves only this helper. The test is marked as failed, but its slot carries
    // on after the call.
    void Trigger(const QString& id, const char* action)
    {
        QMenu* menu = RightClick(id);
        QVERIFY(menu != nullptr);
        QAction* entry = menu->findChild<QAction*>(action);
        QVERIFY2(entry != nullptr, action);
        entry->trigger();
        menu->close();
    }
    static QString NoticeText()
    {
        QString text;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget))
                text += box->text();
        return text;
    }

    // Noon lies before the first programme of the page, so at the start of each test none has
    // begun.
    static constexpr DateTime kNoon{Date{2026, 12, 21}, 12, 0};
    FixedClock clock_{kNoon};
    std::unique_ptr<TempFolder> folder_;
    std::unique_ptr<SettingsFile> settings_;
    std::unique_ptr<ReminderClock> reminders_;
    QString downloads_;
    std::unique_ptr<QtWebBrowser> browser_;
    std::unique_ptr<ProgrammeMenu> menu_;
    // Title handed over by the last search entry, written by the callback set in init().
    QString searched_;
};

int main(int argc, char* argv[]) { return RunWebEngineTest<ProgrammeMenuTest>(argc, argv); }

#include "ProgrammeMenuXvfbTest.moc"
