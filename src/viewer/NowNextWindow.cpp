/*
 * Shows what is on air now and next in the chosen region, and the marked programmes from today on,
 * out of a snapshot read on a worker. Showing the window, a changed store, another region or a new
 * broadcast day leads to StartReading; TakeRead then puts the result into read_ and fills both
 * lists. Between reads FollowClock redraws the now and next rows from read_ alone. Rows carry an
 * index into nowNextListed_ or read_->series, which Choose looks up, so rows and vectors must
 * change together.
 */
#include "viewer/NowNextWindow.h"

#include "model/ListingStore.h"
#include "model/SettingsKeys.h"
#include "model/ViewerState.h"
#include "programmes/OnAir.h"
#include "programmes/SeriesMarks.h"
#include "programmes/StoredProgrammes.h"
#include "qtkit/AsyncTask.h"
#include "qtkit/JapaneseUiFont.h"
#include "qtkit/ScreenPlace.h"
#include "qtkit/Twips.h"

#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace sorenta {

namespace {

QString ToQt(const std::string& utf8) { return QString::fromStdString(utf8); }

// RegionAt gets the index unchecked, so callers test it with IsRegionIndex first.
QString RegionName(RegionIndex region) { return ToQt(std::string(RegionAt(region).DisplayName)); }

// The minute is padded and the hour is not: 9 and 5 give 9:05.
QString ClockText(const DateTime& moment)
{
    return QStringLiteral("%1:%2").arg(moment.hour).arg(moment.minute, 2, 10, QLatin1Char('0'));
}

QString Times(const Programme& programme)
{
    return ClockText(programme.start) + QStringLiteral("～") + ClockText(programme.stop);
}

QString DateWithWeekday(const Date& date)
{
    return QStringLiteral("%1/%2(%3)")
        .arg(date.month, 2, 10, QLatin1Char('0'))
        .arg(date.day, 2, 10, QLatin1Char('0'))
        .arg(ToQt(WeekdayName(date.Weekday())));
}

// Keeps the order SeriesMarks gives; ShowSeries picks a row's colour by the first mark.
QString MarksText(const Programme& programme)
{
    QStringList marks;
    for (const std::string& mark : SeriesMarks(programme))
        marks.append(ToQt(mark));
    return marks.join(QStringLiteral("・"));
}

// Stored in a row that stands for no programme; Choose turns away every index below zero.
constexpr int kNoProgramme = -1;

}  // namespace

// The clock is kept by reference and must outlive the window.
NowNextWindow::NowNextWindow(std::filesystem::path programFolder, SettingsFile settings, const Clock& clock,
                             std::function<RegionIndex()> chosenRegion, ShowProgramme showProgramme,
                             std::function<void()> startImport, QWidget* parent)
    : QDialog(parent),
      programFolder_(std::move(programFolder)),
      settings_(std::move(settings)),
      clock_(clock),
      chosenRegion_(std::move(chosenRegion)),
      showProgramme_(std::move(showProgramme)),
      startImport_(std::move(startImport))
{
    setObjectName(QStringLiteral("NowNextWindow"));
    setWindowTitle(QStringLiteral("今・次"));
    setFont(JapaneseUiFont(9));
    // The size used when none is stored; RestorePlace at the end of the constructor may replace
    // it.
    resize(860, 560);

    const QString chooseTip = QStringLiteral("番組を選んで Enter かダブルクリックで、その時間帯の番組表を表示します");
    nowNextList_ = new QTreeWidget(this);
    nowNextList_->setObjectName(QStringLiteral("nowNextList"));
    nowNextList_->setHeaderLabels({QStringLiteral("チャンネル"), QString(), QStringLiteral("時刻"),
                                   QStringLiteral("経過"), QStringLiteral("番組")});
    nowNextList_->setToolTip(QStringLiteral("放送中の番組（今）と次の番組（次）。") + chooseTip);
    seriesList_ = new QTreeWidget(this);
    seriesList_->setObjectName(QStringLiteral("seriesList"));
    seriesList_->setHeaderLabels({QStringLiteral("日付"), QStringLiteral("時刻"), QStringLiteral("チャンネル"),
                                  QStringLiteral("印"), QStringLiteral("番組")});
    seriesList_->setToolTip(QStringLiteral("今日から先の取り込んだ日の、新番組・初回・最終回の番組。") + chooseTip);
    for (QTreeWidget* list : {nowNextList_, seriesList_}) {
        list->setRootIsDecorated(false);
        list->setUniformRowHeights(true);
        list->setAllColumnsShowFocus(true);
        list->header()->setStretchLastSection(true);
        // One handler serves both lists; Choose tells them apart by the tree the item belongs to.
        connect(list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { Choose(item); });
    }
    nowNextList_->setColumnWidth(0, 150);
    nowNextList_->setColumnWidth(1, 32);
    nowNextList_->setColumnWidth(2, 100);
    nowNextList_->setColumnWidth(3, 130);
    seriesList_->setColumnWidth(0, 90);
    seriesList_->setColumnWidth(1, 100);
    seriesList_->setColumnWidth(2, 150);
    seriesList_->setColumnWidth(3, 50);

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("nowNextPages"));
    pages_->addTab(nowNextList_, QStringLiteral("今・次"));
    pages_->addTab(seriesList_, QStringLiteral("新番組・最終回"));
    pages_->setTabToolTip(0, QStringLiteral("各チャンネルの放送中の番組と次の番組"));
    pages_->setTabToolTip(1, QStringLiteral("取り込んだ日の新番組・最終回（日付と時刻の順）"));
    pages_->setToolTip(QStringLiteral("Ctrl+Tab で「今・次」と「新番組・最終回」を切り替えます"));

    statusLabel_ = new QLabel(this);
    statusLabel_->setObjectName(QStringLiteral("statusLabel"));
    statusLabel_->setWordWrap(true);
    importButton_ = new QPushButton(QStringLiteral("取込む"), this);
    importButton_->setObjectName(QStringLiteral("importButton"));
    importButton_->setToolTip(QStringLiteral("この地域の番組表をサイトから取り込みます"));
    // Enter in a list chooses a programme; it must not press the button.
    importButton_->setAutoDefault(false);
    // Stays hidden until ShowRows finds that the day on air is not stored.
    importButton_->hide();

    auto* foot = new QHBoxLayout;
    foot->addWidget(statusLabel_, 1);
    foot->addWidget(importButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    layout->addLayout(foot);
    connect(importButton_, &QPushButton::clicked, this, [this] {
        if (startImport_)
            startImport_();
    });
    RestorePlace();
}

NowNextWindow::~NowNextWindow() = default;

void NowNextWindow::RestorePlace()
{
    const int width = ReadSettingNumber(settings_, SettingKey::NowNextWidth);
    const int height = ReadSettingNumber(settings_, SettingKey::NowNextHeight);
    // A width or height of zero or less keeps the constructor's size and sets no position.
    if (width <= 0 || height <= 0)
        return;
    // The settings hold twips. The size is kept to at least 320 by 200 pixels, and it must be set
    // before the place is worked out, because size() is part of that.
    resize(std::max(TwipsToPixels(width), 320), std::max(TwipsToPixels(height), 200));
    // A place no screen shows falls back to one near the top left of the first screen.
    const ScreenPlace place = PlaceOnSomeScreen(
        QPoint(ReadSettingNumber(settings_, SettingKey::NowNextLeft), ReadSettingNumber(settings_, SettingKey::NowNextTop)),
        QPoint(1500, 1500), size());
    move(place.pixels);
}

// Mirrors RestorePlace. In Qt pos() and move() both count the window frame while width() and
// resize() both leave it out, so the pairs must stay matched or the window would drift with each
// opening.
void NowNextWindow::SavePlace()
{
    WriteSetting(settings_, SettingKey::NowNextLeft, PixelsToTwips(pos().x()));
    WriteSetting(settings_, SettingKey::NowNextTop, PixelsToTwips(pos().y()));
    WriteSetting(settings_, SettingKey::NowNextWidth, PixelsToTwips(width()));
    WriteSetting(settings_, SettingKey::NowNextHeight, PixelsToTwips(height()));
}

void NowNextWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, such as restoring a minimised window; those
    // do not read the store again.
    if (!event->spontaneous())
        StoreChanged();
}

void NowNextWindow::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Minimising also hides the window, but spontaneously, and saves nothing. Closing it does
    // save.
    if (!event->spontaneous())
        SavePlace();
}

void NowNextWindow::StoreChanged()
{
    // A call while hidden can be dropped, since showEvent asks for a fresh read.
    if (isVisible())
        StartReading();
}

void NowNextWindow::FollowClock()
{
    if (!isVisible())
        return;
    const RegionIndex region = chosenRegion_();
    // An empty read_ counts as out of date too, so a first read that failed is tried again at the
    // next tick.
    if (!read_ || read_->region != region || read_->day != BroadcastHourAt(clock_.Now()).day)
        StartReading();
    else
        ShowRows();
}

void NowNextWindow::StartReading()
{
    // Reads never overlap. However many requests come during one, a single further read follows
    // it, and that one looks up the region and the day afresh.
    if (reading_) {
        readAgain_ = true;
        return;
    }
    const RegionIndex region = chosenRegion_();
    const Date day = BroadcastHourAt(clock_.Now()).day;
    setWindowTitle(IsRegionIndex(region) ? QStringLiteral("今・次 — ") + RegionName(region) : QStringLiteral("今・次"));
    if (!IsRegionIndex(region)) {
        // Replaces the last region's read, so none of its programmes stays behind. No worker is
        // needed, and reading_ stays false.
        read_ = Read{};
        ShowRows();
        return;
    }
    reading_ = true;
    // Reading the same region again leaves the status text alone, so it does not flicker with each
    // change of the store.
    if (!read_ || read_->region != region)
        statusLabel_->setText(QStringLiteral("番組表を読んでいます…"));
    const unsigned generation = ++generation_;
    // The worker gets its folder, settings, region and day by value and touches no member of the
    // window; the widgets are left to the two callbacks.
    AsyncTask::RunThenCallback(
        this,
        [folder = programFolder_, settings = settings_, region, day] {
            Read read;
            read.region = region;
            read.day = day;
            std::error_code error;
            // With the error code a failed look at the file gives false instead of throwing, and
            // the day then counts as not stored.
            read.dayStored = std::filesystem::exists(HtmlFolder(folder) / LocalPageName(0, region, day), error);
            // The day before holds what began before 5:00 and runs on; the day after, what comes
            // next after the day's last programme.
            ForEachStoredProgramme(folder, settings, {region}, day.AddDays(-1), std::nullopt, [&](const Programme& p) {
                // A programme may go into both vectors. For a read on the 10th, around takes the
                // 9th to the 11th and series the 10th and later, which is why the walk itself has
                // no last day.
                if (p.broadcastDate <= day.AddDays(1))
                    read.around.push_back(p);
                // The limit counts in the order the store gives the programmes, before the sort
                // below. It is tested ahead of SeriesMarks, so a full list costs no further search
                // for marks.
                if (p.broadcastDate >= day && read.series.size() < kMaxSeriesProgrammes && !SeriesMarks(p).empty())
                    read.series.push_back(p);
            });
            // Stable, so programmes that start in the same minute keep the order in which they
            // were read.
            std::stable_sort(read.series.begin(), read.series.end(), [](const Programme& a, const Programme& b) {
                return MinutesSinceEpoch(a.start) < MinutesSinceEpoch(b.start);
            });
            return read;
        },
        [this, generation](Read read) {
            // Must come first: StartReading below would otherwise only set readAgain_ again, and
            // listeners to shown would still find IsReading() true.
            reading_ = false;
            if (generation == generation_)
                TakeRead(std::move(read));
            // The flag is cleared as it is tested, so three requests during one read lead to one
            // more read, not three.
            if (std::exchange(readAgain_, false))
                StartReading();
        },
        [this](const std::string& error) {
            // read_ and the lists keep the last good read; only the status text tells of the
            // failure.
            reading_ = false;
            statusLabel_->setText(QStringLiteral("番組表を読めませんでした（%1）").arg(ToQt(error)));
            if (std::exchange(readAgain_, false))
                StartReading();
        });
}

void NowNextWindow::TakeRead(Read read)
{
    // Must be stored before the lists are filled, as both draw from read_.
    read_ = std::move(read);
    ShowRows();
    ShowSeries();
    emit shown();
}

void NowNextWindow::ShowRows()
{
    const DateTime now = clock_.Now();
    // Hidden on every pass, so the button shows only when the branch for a day not stored brings
    // it back.
    importButton_->hide();
    if (!read_ || !IsRegionIndex(read_->region)) {
        nowNextList_->clear();
        seriesList_->clear();
        nowNextListed_.clear();
        statusLabel_->setText(QStringLiteral("放送地域が選ばれていません。先にメイン画面で地域を選んでください"));
        // StartReading starts no worker without a region, so no TakeRead follows to send this
        // signal.
        emit shown();
        return;
    }
    ShowNowNext(now);
    const QString region = RegionName(read_->region);
    // The now and next rows are empty in this case, but the series list may still hold later days
    // that are stored.
    if (!read_->dayStored) {
        statusLabel_->setText(QStringLiteral("%1 の%2の番組表は取り込まれていません。「取込む」で取り込めます")
                                  .arg(ToQt(read_->day.ToText()), region));
        importButton_->show();
    } else {
        statusLabel_->setText(QStringLiteral("%1　%2(%3) %4 現在。選んで Enter かダブルクリックで、その時間帯の番組表を表示します")
                                  .arg(region, ToQt(now.date.ToText()), ToQt(WeekdayName(now.date.Weekday())),
                                       ClockText(now)));
    }
}

void NowNextWindow::ShowNowNext(const DateTime& now)
{
    // The rows are made anew each minute; the current row and the scroll place stay.
    const int currentRow = nowNextList_->currentItem() ? nowNextList_->indexOfTopLevelItem(nowNextList_->currentItem()) : -1;
    const int scrolled = nowNextList_->verticalScrollBar()->value();
    // The current row and the scroll place must be taken before this call, which loses both.
    nowNextList_->clear();
    nowNextListed_.clear();
    if (!read_->dayStored)
        return;
    auto add = [&](const QString& channel, const QString& which, const std::optional<Programme>& programme) {
        auto* item = new QTreeWidgetItem(nowNextList_);
        item->setText(0, channel);
        item->setText(1, which);
        item->setData(0, Qt::UserRole, kNoProgramme);
        if (!programme) {
            item->setText(4, QStringLiteral("（なし）"));
            return item;
        }
        item->setText(2, Times(*programme));
        item->setText(4, ToQt(programme->title));
        item->setToolTip(4, ToQt(programme->title + (programme->description.empty() ? "" : "\n" + programme->description)));
        // The index is the place push_back is about to fill. If the first channel has both
        // programmes they get 0 and 1; if the second has nothing on air, its first row gets -1 and
        // its next programme 2.
        item->setData(0, Qt::UserRole, static_cast<int>(nowNextListed_.size()));
        nowNextListed_.push_back(*programme);
        return item;
    };
    for (const ChannelNow& channel : OnAirAt(read_->around, now)) {
        QTreeWidgetItem* current = add(ToQt(channel.channel), QStringLiteral("今"), channel.current);
        QFont bold = current->font(0);
        bold.setBold(true);
        current->setFont(0, bold);
        current->setFont(4, bold);
        if (channel.current) {
            const int perMille = ProgressPerMille(*channel.current, now);
            // For a programme from 19:00 to 19:54 at 19:30 the bar's text says 24 minutes are
            // left, and its tooltip says 30 have passed.
            const long long left = MinutesSinceEpoch(channel.current->stop) - MinutesSinceEpoch(now);
            auto* bar = new QProgressBar;
            bar->setRange(0, 1000);
            bar->setValue(perMille);
            bar->setFormat(QStringLiteral("残り%1分").arg(left));
            // Keeps the keyboard focus in the list, where Enter chooses a programme.
            bar->setFocusPolicy(Qt::NoFocus);
            bar->setToolTip(QStringLiteral("%1 のうち %2 分が過ぎました")
                                .arg(Times(*channel.current))
                                .arg(MinutesSinceEpoch(now) - MinutesSinceEpoch(channel.current->start)));
            // The tree takes ownership of the bar, which is why it is made without a parent.
            nowNextList_->setItemWidget(current, 3, bar);
        }
        // Both rows are added even when there is no programme. Each channel therefore takes two
        // rows, and the remembered row number means the same row a minute later as long as the
        // channels are the same.
        QTreeWidgetItem* next = add(QString(), QStringLiteral("次"), channel.next);
        for (int column = 1; column < nowNextList_->columnCount(); ++column)
            next->setForeground(column, QColor(0x55, 0x55, 0x55));
    }
    if (currentRow >= 0 && currentRow < nowNextList_->topLevelItemCount())
        nowNextList_->setCurrentItem(nowNextList_->topLevelItem(currentRow));
    else if (nowNextList_->topLevelItemCount() > 0)
        nowNextList_->setCurrentItem(nowNextList_->topLevelItem(0));
    // Comes last because setCurrentItem may scroll the list to bring the current row into view.
    nowNextList_->verticalScrollBar()->setValue(scrolled);
}

// Runs after a read and not on the minute tick, as its rows do not depend on the time of day.
void NowNextWindow::ShowSeries()
{
    // A read of the same store gives the same rows: the current row stays.
    const int currentRow = seriesList_->currentItem() ? seriesList_->indexOfTopLevelItem(seriesList_->currentItem()) : 0;
    seriesList_->clear();
    if (!read_ || !IsRegionIndex(read_->region))
        return;
    QList<QTreeWidgetItem*> items;
    for (std::size_t i = 0; i < read_->series.size(); ++i) {
        const Programme& programme = read_->series[i];
        auto* item = new QTreeWidgetItem({DateWithWeekday(programme.start.date), Times(programme), ToQt(programme.channel),
                                          MarksText(programme), ToQt(programme.title)});
        // The row number is also the index into read_->series, so that vector must keep its order
        // while these rows stand.
        item->setData(0, Qt::UserRole, static_cast<int>(i));
        // A new series in red, an ending in blue, as listings print them.
        const QString marks = item->text(3);
        // The first mark decides: 終 alone is blue, while 新・終 would be red.
        item->setForeground(3, marks.startsWith(QStringLiteral("終")) ? QColor(0x00, 0x50, 0xb0) : QColor(0xc0, 0x00, 0x00));
        QFont bold = item->font(3);
        bold.setBold(true);
        item->setFont(3, bold);
        item->setToolTip(4, ToQt(programme.title + (programme.description.empty() ? "" : "\n" + programme.description)));
        items.append(item);
    }
    if (items.isEmpty()) {
        auto* none = new QTreeWidgetItem({QString(), QString(), QString(), QString(),
                                          QStringLiteral("今日から先の取り込んだ日に、新番組・最終回の印のある番組はありません")});
        none->setData(0, Qt::UserRole, kNoProgramme);
        // Without flags the row can be neither selected nor activated; it is there to tell an
        // empty result from a list not yet filled.
        none->setFlags(Qt::NoItemFlags);
        items.append(none);
    }
    seriesList_->addTopLevelItems(items);
    // The store may have lost rows since the last read: row 12 of a list that now has 5 becomes
    // row 4, the last one.
    if (seriesList_->topLevelItemCount() > 0)
        seriesList_->setCurrentItem(seriesList_->topLevelItem(std::clamp(currentRow, 0, seriesList_->topLevelItemCount() - 1)));
}

void NowNextWindow::Choose(const QTreeWidgetItem* item)
{
    if (item == nullptr || !read_)
        return;
    const int index = item->data(0, Qt::UserRole).toInt();
    const std::vector<Programme>& listed = item->treeWidget() == nowNextList_ ? nowNextListed_ : read_->series;
    // Turns away the rows without a programme, which carry -1, and any index past the end of the
    // vector.
    if (index < 0 || static_cast<std::size_t>(index) >= listed.size())
        return;
    const QString why = showProgramme_(listed[static_cast<std::size_t>(index)]);
    // The reason stays until the next ShowRows writes the status text anew, at the latest with the
    // next tick that redraws the rows.
    if (!why.isEmpty())
        statusLabel_->setText(why);
}

}  // namespace sorenta
