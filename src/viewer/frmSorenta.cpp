#include "viewer/frmSorenta.h"

#include "dialogs/frmSearch.h"
#include "model/ListingStore.h"
#include "model/SettingsKeys.h"
#include "model/SiteAddress.h"
#include "files/FileSystem.h"
#include "qtkit/AsyncTask.h"
#include "qtkit/JapaneseUiFont.h"
#include "qtkit/SystemColour.h"
#include "qtkit/ScreenPlace.h"
#include "qtkit/Twips.h"
#include "qtkit/WholeRowList.h"
#include "store/StoredPageDeletion.h"
#include "viewer/AddressBox.h"
#include "viewer/MissingPageNotice.h"
#include "viewer/ProgramIcon.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QWindow>
#include <system_error>

namespace sorenta {

namespace {

// The search button beside the address box, and the room it takes from the box.
constexpr int kSearchButtonWidth = 735;
constexpr int kSearchButtonRoom = kSearchButtonWidth + 120;

const QString kImportCaption = QStringLiteral("取込む");
const QString kStopCaption = QStringLiteral("中止");
const QString kEditCaption = QStringLiteral("変更");
const QString kEndEditCaption = QStringLiteral("終了");

const std::array<const char*, 13> kDayTooltips{
    "前日の同時間帯へ移動します", "今日の同時間帯へ移動します", "明日", "あさって", "三日後", "四日後", "五日後",
    "六日後", "一週間後", "八日後", "九日後", "十日後", "十一日後"};

QString HourTooltip(int index)
{
    const int hour = index + 5;
    if (hour < 12)
        return QStringLiteral("午前%1時").arg(hour);
    if (hour < 24)
        return QStringLiteral("午後%1時").arg(hour - 12);
    return QStringLiteral("午前%1時").arg(hour - 24);
}

QString ToQt(const std::string& text) { return QString::fromStdString(text); }
std::string FromQt(const QString& text) { return text.toStdString(); }

QString DateText(const Date& date) { return ToQt(date.ToText()); }

QString WeekdayText(const Date& date) { return ToQt(WeekdayName(date.Weekday())); }

}  // namespace

frmSorenta::frmSorenta(ViewerContext context, QWidget* parent)
    : QWidget(parent),
      programFolder_(std::move(context.programFolder)),
      settings_(context.settings),
      clock_(context.clock),
      boxes_(context.boxes),
      browser_(*context.browser),
      dialogs_(context.dialogs),
      work_(context.work),
      exportToMedia_(std::move(context.exportToMedia)),
      importFromMedia_(std::move(context.importFromMedia)),
      instance_(programFolder_)
{
    setObjectName(QStringLiteral("frmSorenta"));
    setWindowTitle(QStringLiteral("GetSorenta"));
    setWindowIcon(ProgramIcon());
    setFont(JapaneseUiFont(9));
    BuildControls();
}

frmSorenta::~frmSorenta()
{
    qApp->removeEventFilter(this);
    if (!running_.isFinished()) {
        work_.RequestStop();
        running_.waitForFinished();
    }
}

QPushButton* frmSorenta::NewButton(const QString& name, const QString& caption, const QString& tooltip, int left,
                                   int top, int width, int height)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    if (!tooltip.isEmpty())
        button->setToolTip(tooltip);
    PlaceInTwips(button, left, top, width, height);
    return button;
}

QLabel* frmSorenta::NewLabel(const QString& name, int left, int top, int width, int height, double points)
{
    auto* label = new QLabel(this);
    label->setObjectName(name);
    label->setFont(JapaneseUiFont(points));
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, SystemColour9());
    label->setPalette(palette);
    PlaceInTwips(label, left, top, width, height);
    return label;
}

void frmSorenta::BuildControls()
{
    resize(TwipsToPixels(15240), TwipsToPixels(4560));

    Command12 = NewButton("Command12", "取込地域", "取込む地域を指定する時にクリックします", 120, 120, 855, 375);
    List2 = new QListWidget(this);
    List2->setObjectName("List2");
    List2->setToolTip("放送地域を指定してください");
    List2->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list is one entry high: a horizontal bar would leave no room for the entry.
    List2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PlaceInTwips(List2, 1080, 120, 855, 420);
    Label1 = NewLabel("Label1", 2040, 120, 375, 375, 18);
    Label2 = NewLabel("Label2", 2400, 120, 1215, 375, 18);
    Label4 = NewLabel("Label4", 3720, 120, 1935, 375, 18);
    Label4->setAlignment(Qt::AlignCenter);
    Label6 = NewLabel("Label6", 5640, 120, 615, 375, 18);
    Command1 = NewButton("Command1", kImportCaption, "手動で取り込みを開始します", 6360, 120, 735, 375);
    Command13[0] = NewButton("Command13_0", "<", "戻る", 11760, 120, 495, 375);
    Command13[1] = NewButton("Command13_1", ">", "進む", 12240, 120, 495, 375);
    Command13[2] = NewButton("Command13_2", "HTML", "HTMLファイルを一覧表示", 7080, 120, 735, 375);
    Command13[3] = NewButton("Command13_3", "移動", "右のアドレスに移動します", 6840, 960, 615, 495);
    Command20[0] = NewButton("Command20_0", "Home", "ホームを表示します", 9960, 120, 615, 375);
    Command20[1] = NewButton("Command20_1", "更新", "表示ページを更新します", 10560, 120, 615, 375);
    Command20[2] = NewButton("Command20_2", "天気", "天気予報を表示します", 11160, 120, 615, 375);
    // Above the client area, so never seen.
    Command20[3] = NewButton("Command20_3", "週天", "週間天気予報を表示します", 12600, -1920, 615, 375);
    for (int i = 0; i < 5; ++i)
        Command24[i] = NewButton(QStringLiteral("Command24_%1").arg(i), QString::number(i + 1), QString(),
                                 12840 + 360 * i, 120, 375, 375);
    Command19 = NewButton("Command19", kEditCaption, QString(), 14640, 120, 495, 375);
    Command18 = NewButton("Command18", "設定", QString(), 9120, 120, 735, 375);
    Command3 = NewButton("Command3", "消去", "取り込んだ番組表を全て削除します", 7800, 120, 615, 375);
    Command4 = NewButton("Command4", "調査", "現在のサイトの状況を調べます", 8400, 120, 735, 375);

    Command14 = NewButton("Command14", "現在", "現在の時間帯へ移動します", 120, 600, 735, 855);
    Command2 = NewButton("Command2", "<", "日付をさかのぼります", 960, 600, 375, 255);
    Command9 = NewButton("Command9", ">", "日付を進めます", 1320, 600, 375, 255);
    for (int i = 0; i < 13; ++i) {
        Command5[i] = NewButton(QStringLiteral("Command5_%1").arg(i), QString(), QString::fromUtf8(kDayTooltips[i]),
                                1800 + 960 * i, 600, 975, 255);
        // The button of the day shown is drawn pressed.
        Command5[i]->setCheckable(true);
    }
    for (int i = 0; i < 24; ++i) {
        const int left = i < 12 ? 960 + 480 * i : 960 + 480 * (i - 12);
        const int top = i < 12 ? 960 : 1200;
        Command6[i] = NewButton(QStringLiteral("Command6_%1").arg(i), QString(), HourTooltip(i), left, top, 495, 255);
    }
    Command7 = NewButton("Command7", "書", "リムーバブルディスク等にデータを保存する時に使います", 14400, 600, 375, 255);
    Command8 = NewButton("Command8", "読", "リムーバブルディスク等からデータを取込む時に使います", 14760, 600, 375, 255);

    CommandSearch = NewButton("CommandSearch", "検索", "取り込んだ番組表から番組を探します", 7440 + 3015 + 120, 960,
                              kSearchButtonWidth, 495);

    Text1 = new AddressBox(this);
    Text1->setObjectName("Text1");
    PlaceInTwips(Text1, 7440, 960, 3015, 495);
    Label5 = new QLabel(this);
    Label5->setObjectName("Label5");
    Label5->setFrameShape(QFrame::Box);
    PlaceInTwips(Label5, 7440, 960, 3015, 495);
    Label5->hide();

    QWidget* view = browser_.Widget();
    view->setParent(this);
    view->setObjectName("WebBrowser1");
    view->move(TwipsToPixels(120), TwipsToPixels(1560));
    browser_.SetSize(15240 - 350, 4560 - 2000);

    Label3 = NewLabel("Label3", 120, 1920, 4215, 375, 15.75);
    Label3->setAlignment(Qt::AlignCenter);
    Label3->hide();
    // The hidden scratch lists stay, empty, as the window's design table has them: the day import
    // and the start-up deletion keep their lists in the core.
    List3 = new QListWidget(this);
    List3->setObjectName("List3");
    List3->setSortingEnabled(true);
    PlaceInTwips(List3, 4320, 1680, 3015, 780);
    List3->hide();
    List4 = new QListWidget(this);
    List4->setObjectName("List4");
    PlaceInTwips(List4, 4200, 2640, 1815, 240);
    List4->hide();

    busyControls_ = {List2, Command1, Command2, Command3, Command4};
    busyControls_.insert(busyControls_.end(), Command5.begin(), Command5.end());
    busyControls_.insert(busyControls_.end(), Command6.begin(), Command6.end());
    busyControls_.insert(busyControls_.end(), {Command7, Command8, Command9, Command12});
    busyControls_.insert(busyControls_.end(), Command13.begin(), Command13.end());
    busyControls_.insert(busyControls_.end(), {Command14, Command18});
    busyControls_.insert(busyControls_.end(), Command20.begin(), Command20.end());
    busyControls_.push_back(Command19);
    busyControls_.insert(busyControls_.end(), Command24.begin(), Command24.end());
    busyControls_.push_back(CommandSearch);

    // A change of the selection, not of the current row: tabbing into the list makes its first entry
    // current without choosing it.
    connect(List2, &QListWidget::itemSelectionChanged, this, [this] {
        if (!List2->selectedItems().isEmpty())
            ChooseRegion();
    });
    for (int i = 0; i < 13; ++i)
        connect(Command5[i], &QPushButton::clicked, this, [this, i] { DayButtonClicked(i); });
    for (int i = 0; i < 24; ++i)
        connect(Command6[i], &QPushButton::clicked, this, [this, i] { HourButtonClicked(i); });
    connect(Command2, &QPushButton::clicked, this, [this] { PreviousDayClicked(); });
    connect(Command9, &QPushButton::clicked, this, [this] { NextDayClicked(); });
    connect(Command14, &QPushButton::clicked, this, [this] { GoToCurrentHour(); });
    connect(Command1, &QPushButton::clicked, this, [this] { ImportButtonClicked(); });
    connect(Command4, &QPushButton::clicked, this, [this] { SurveyButtonClicked(); });
    for (int i = 0; i < 4; ++i) {
        connect(Command13[i], &QPushButton::clicked, this, [this, i] { BrowserButtonClicked(i); });
        connect(Command20[i], &QPushButton::clicked, this, [this, i] { SiteButtonClicked(i); });
    }
    for (int i = 0; i < 5; ++i)
        connect(Command24[i], &QPushButton::clicked, this, [this, i] { FavouriteButtonClicked(i); });
    connect(Command19, &QPushButton::clicked, this, [this] { EditToggleClicked(); });
    connect(Command12, &QPushButton::clicked, this, [this] {
        browser_.SetFocus();
        dialogs_.ShowRegionSelection(this);
        Activate();
        SyncAddressBox();
    });
    connect(Command18, &QPushButton::clicked, this, [this] {
        dialogs_.ShowSettings(this);
        Activate();
        SyncAddressBox();
    });
    connect(Command3, &QPushButton::clicked, this, [this] {
        dialogs_.ShowPageDeletion(this);
        Activate();
        SyncAddressBox();
    });
    connect(Command7, &QPushButton::clicked, this, [this] { TransferClicked(exportToMedia_); });
    connect(Command8, &QPushButton::clicked, this, [this] { TransferClicked(importFromMedia_); });
    connect(CommandSearch, &QPushButton::clicked, this, [this] { SearchClicked(); });
}

// ---- Lifecycle ------------------------------------------------------------------------------------

bool frmSorenta::Load()
{
    if (!instance_.Claim()) {
        // The running window comes to the front instead.
        instance_.WakeRunning();
        return false;
    }
    connect(&instance_, &RunningInstance::wakeRequested, this, &frmSorenta::BringToFront, Qt::UniqueConnection);

    // Key preview: the window sees every key before the focused control.
    qApp->installEventFilter(this);
    loadingFlag_ = true;
    state_.Load(settings_, clock_.Today(), [this] { dialogs_.ShowSettings(this); });
    // A saved place that no screen shows falls back to the default one.
    const WindowPlacement& saved = state_.SavedPlacement();
    const WindowPlacement defaults;
    placed_ = PlaceOnSomeScreen(QPoint(saved.left, saved.top), QPoint(defaults.left, defaults.top), size());
    for (int slot = 0; slot < kFavouriteCount; ++slot)
        Command24[slot]->setToolTip(ToQt(state_.FavouriteAt(slot).name));

    std::error_code error;
    std::filesystem::create_directory(HtmlFolder(programFolder_), error);
    std::filesystem::create_directory(ImageFolder(programFolder_), error);

    List2->clear();
    for (RegionIndex index = 1; index <= kRegionCount; ++index)
        List2->addItem(ToQt(std::string(RegionAt(index).DisplayName)));
    FitListToWholeRows(List2);
    for (int i = 0; i < 24; ++i)
        Command6[i]->setText(QString::number(i + 5));

    if (IsRegionIndex(state_.ChosenRegion()))
        List2->setCurrentRow(state_.ChosenRegion() - 1);  // raises ChooseRegion
    if (ReadSettingTruth(settings_, SettingKey::DeleteOldAtStart))
        DeleteOldPagesAtStart();
    loadingFlag_ = false;
    return true;
}

void frmSorenta::ShowLoaded()
{
    switch (state_.SavedPlacement().state) {
    case WindowShowState::Normal:
        move(placed_.pixels);
        showNormal();
        break;
    case WindowShowState::Minimised:
        showMinimized();
        break;
    case WindowShowState::Maximised:
        showMaximized();
        break;
    }
    Activate();
}

void frmSorenta::Activate()
{
    if (state_.ChosenRegion() != 0) {
        RefreshDayButtons(clock_.Today());
        GoToCurrentHour();
    } else {
        Label1->clear();
        Inform("初めに放送地域を指定してください");
    }
}

void frmSorenta::BringToFront()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void frmSorenta::ShowRegionLabels()
{
    Label1->setText(QString::number(state_.ChosenRegion()));
    Label2->setText(ToQt(std::string(RegionAt(state_.ChosenRegion()).DisplayName)));
}

void frmSorenta::ChooseRegion()
{
    state_.ChooseRegion(List2->row(List2->selectedItems().first()) + 1);
    ShowRegionLabels();
    RefreshDayButtons(clock_.Today());
    GoToCurrentHour();
    SyncAddressBox();
}

void frmSorenta::DeleteOldPagesAtStart()
{
    // Pages of yesterday and later stay; names that give no date and files that cannot be deleted
    // are left as they are.
    DeletePagesBefore(programFolder_, clock_.Today().AddDays(-1));
}

void frmSorenta::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ApplyResizeRule();
}

void frmSorenta::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        ApplyResizeRule();
}

void frmSorenta::ApplyResizeRule()
{
    if (isMinimized() || !FitBrowserToWindow())
        return;
    // In the normal state the window stands at the position read at start.
    if (!isMaximized() && !isFullScreen() && pos() != placed_.pixels)
        move(placed_.pixels);
    browser_.SetFocus();
}

bool frmSorenta::FitBrowserToWindow()
{
    const QSize outer = frameGeometry().size();
    const int width = PixelsToTwips(outer.width());
    const int height = PixelsToTwips(outer.height());
    if (width < 8200 || height < 2100)
        return false;
    fittedOuter_ = outer;
    browser_.SetSize(width - 350, height - 2000);
    // The address box stretches to the window's right edge but for the search button at its end,
    // the one place of the control rows that no control of the design holds at any width.
    const int addressWidth = width - 7800 - kSearchButtonRoom;
    PlaceInTwips(Text1, 7440, 960, addressWidth, 495);
    PlaceInTwips(Label5, 7440, 960, addressWidth, 495);
    PlaceInTwips(CommandSearch, 7440 + addressWidth + 120, 960, kSearchButtonWidth, 495);
    return true;
}

void frmSorenta::closeEvent(QCloseEvent* event)
{
    if (WorkRunning()) {
        // Closes once the running work has ended; an import is asked to stop first.
        closePending_ = true;
        if (importState_ == ImportState::Running)
            work_.RequestStop();
        event->ignore();
        return;
    }
    Unload();
    event->accept();
}

void frmSorenta::Unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    const QRect frame = frameGeometry();
    const WindowShowState shown = isMinimized() ? WindowShowState::Minimised
        : isMaximized()                         ? WindowShowState::Maximised
                                                : WindowShowState::Normal;
    const QPoint twips = TwipsToSave(placed_, frame.topLeft());
    state_.Save(settings_, WindowPlacement{twips.x(), twips.y(), shown});
    instance_.Release();
}

// ---- Day and hour navigation ---------------------------------------------------------------------

std::filesystem::path frmSorenta::HtmlPath(const std::string& pageName) const
{
    return HtmlFolder(programFolder_) / pageName;
}

void frmSorenta::RefreshDayButtons(const Date& base)
{
    for (int i = 0; i < 13; ++i) {
        const Date d = DayButtonDate(base, i);
        Command5[i]->setEnabled(true);
        Command5[i]->setText(QStringLiteral("%1/%2%3")
                                 .arg(d.month, 2, 10, QLatin1Char('0'))
                                 .arg(d.day, 2, 10, QLatin1Char('0'))
                                 .arg(WeekdayText(d)));
        if (!FileExists(HtmlPath(LocalPageName(0, state_.ChosenRegion(), d))))
            Command5[i]->setEnabled(false);
        dayButtonYears_[static_cast<std::size_t>(i)] = d.year;
    }
    MarkShownDay();
}

void frmSorenta::DayButtonClicked(int index)
{
    const std::optional<Date> date =
        DayButtonCaptionDate(dayButtonYears_[static_cast<std::size_t>(index)], FromQt(Command5[index]->text()));
    state_.ShowDay(date.value_or(state_.ShownDate()));
    ShowStoredPage(state_.ShownPageName(), state_.ShownHour());
    browser_.SetFocus();
    SyncAddressBox();
}

void frmSorenta::HourButtonClicked(int index)
{
    const int hour = Command6[index]->text().toInt();
    ShowStoredPage(state_.ShownPageName(), hour);
    state_.ShowHour(hour);
    browser_.SetFocus();
    SyncAddressBox();
}

void frmSorenta::PreviousDayClicked()
{
    state_.StepDay(-1);
    ShowStoredPage(state_.ShownPageName(), state_.ShownHour());
    browser_.SetFocus();
    // The labels follow the day shown; the address box stays as it is.
    ShowDateLabels();
}

void frmSorenta::NextDayClicked()
{
    state_.StepDay(1);
    ShowStoredPage(state_.ShownPageName(), state_.ShownHour());
    browser_.SetFocus();
    if (!FileExists(HtmlPath(state_.ShownPageName())))
        Text1->setPlainText("データがありません");
    ShowDateLabels();
}

void frmSorenta::GoToCurrentHour()
{
    state_.GoToCurrentHour(clock_.Now());
    ShowStoredPage(state_.ShownPageName(), state_.ShownHour());
    if (!loadingFlag_) {
        browser_.SetFocus();
        SyncAddressBox();
    }
}

void frmSorenta::ShowStoredPage(const std::string& pageName, int hour)
{
    const QString location = ToQt(StoredPageLocation(programFolder_, pageName, hour));
    if (FileExists(HtmlPath(pageName))) {
        browser_.Navigate(location);
    } else {
        // The view says what is missing, under the page's own address.
        const RegionIndex region = state_.ChosenRegion();
        const std::string notice = MissingPageNotice(region, PageDate(pageName).value_or(state_.ShownDate()),
                                                     IsRegionIndex(region) && RegionHasStoredPages(programFolder_, region));
        browser_.ShowNotice(location, ToQt(notice));
    }
    Text1->setPlainText(QString());
    MarkShownDay();
}

void frmSorenta::SyncAddressBox()
{
    if (importState_ == ImportState::Idle)
        setWindowTitle(kProgramTitle);
    const QString address = browser_.LocationURL();
    Text1->setPlainText(address);
    if (address.contains(QStringLiteral("#L")))
        ShowDateLabels();
}

void frmSorenta::ShowDateLabels()
{
    const Date d = state_.LabelDate();
    Label4->setText(DateText(d));
    Label6->setText("(" + WeekdayText(d) + ")");
}

void frmSorenta::MarkShownDay()
{
    for (int i = 0; i < 13; ++i) {
        const std::optional<Date> date =
            DayButtonCaptionDate(dayButtonYears_[static_cast<std::size_t>(i)], FromQt(Command5[i]->text()));
        Command5[i]->setChecked(date && *date == state_.ShownDate());
    }
}

// ---- Busy mode, the import run and the survey ----------------------------------------------------

void frmSorenta::EnterBusyMode()
{
    for (QWidget* control : busyControls_)
        control->setEnabled(false);
}

void frmSorenta::LeaveBusyMode()
{
    for (QWidget* control : busyControls_) {
        if (std::find(Command5.begin(), Command5.end(), control) == Command5.end())
            control->setEnabled(true);
    }
    RefreshDayButtons(clock_.Today());
}

void frmSorenta::ImportButtonClicked()
{
    // In the stopping state the caption already reads "取込む"; the run must end first.
    if (importState_ == ImportState::Stopping)
        return;
    if (Command1->text() != kImportCaption) {
        Command1->setText(kImportCaption);
        Text1->show();
        Label5->hide();
        work_.RequestStop();
        importState_ = ImportState::Stopping;
        SyncAddressBox();
        return;
    }
    if (state_.ChosenRegion() == 0) {
        Inform("まず地域を指定してください");
        return;
    }
    Command1->setText(kStopCaption);
    progress_ = ImportProgress{};
    Label3->clear();
    Label3->show();
    setCursor(Qt::WaitCursor);
    EnterBusyMode();
    Command1->setEnabled(true);
    Text1->hide();
    Label5->show();
    importState_ = ImportState::Running;
    const RegionIndex region = state_.ChosenRegion();
    work_.StartingImport();
    running_ = AsyncTask::RunThenCallback(
        this,
        [this, region] {
            return work_.Import(
                region,
                [this](const std::string& caption) {
                    AsyncTask::Deliver(this, [this, text = ToQt(caption)] { Label5->setText(text); });
                },
                [this](const ImportProgress& progress) {
                    AsyncTask::Deliver(this, [this, progress] { ShowImportProgress(progress); });
                });
        },
        [this](const std::string& failure) { FinishImport(failure); });
}

void frmSorenta::ShowImportProgress(const ImportProgress& progress)
{
    progress_ = progress;
    const QString text = ToQt(ImportProgressText(progress));
    Label3->setText(text);
    // The banner grows for a long region name or a run over many regions, never shrinks.
    Label3->resize(std::max(TwipsToPixels(4215), Label3->sizeHint().width()), Label3->height());
    setWindowTitle(kProgramTitle + QStringLiteral(" - ") + text);
}

void frmSorenta::FinishImport(const std::string& failureMessage)
{
    const bool stopped = importState_ == ImportState::Stopping;
    unsetCursor();
    RefreshDayButtons(clock_.Today());
    GoToCurrentHour();
    LeaveBusyMode();
    Label3->hide();
    Command1->setText(kImportCaption);
    Text1->show();
    Label5->hide();
    SyncAddressBox();
    importState_ = ImportState::Idle;
    // The end shows in the title until the next command.
    if (failureMessage.empty()) {
        setWindowTitle(kProgramTitle + QStringLiteral(" - ") + (stopped ? QStringLiteral("取込み中止") : QStringLiteral("取込み完了"))
                       + QStringLiteral(" (%1ページ)").arg(progress_.pagesWritten));
    } else {
        setWindowTitle(kProgramTitle);
        Inform(failureMessage);
    }
    emit importRunEnded();
    AfterWorkEnded();
}

void frmSorenta::SurveyButtonClicked()
{
    EnterBusyMode();
    surveyRunning_ = true;
    const RegionIndex region = state_.ChosenRegion();
    work_.StartingImport();
    running_ = AsyncTask::RunThenCallback(
        this,
        [this, region] {
            return work_.Survey(region, [this](const std::string& progress) {
                AsyncTask::Deliver(this, [this, text = ToQt(progress)] { Text1->setPlainText(text); });
            });
        },
        [this](const ImportAndSurvey::SurveyOutcome& outcome) { FinishSurvey(outcome); });
}

void frmSorenta::FinishSurvey(const ImportAndSurvey::SurveyOutcome& outcome)
{
    LeaveBusyMode();
    SyncAddressBox();
    surveyRunning_ = false;
    if (outcome.failed)
        Inform(outcome.text);
    else
        Text1->setPlainText(ToQt(outcome.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    emit surveyEnded();
    AfterWorkEnded();
}

void frmSorenta::AfterWorkEnded()
{
    if (closePending_ && !WorkRunning())
        close();
}

// ---- Toolbar, address box and favourites ---------------------------------------------------------

void frmSorenta::BrowserButtonClicked(int index)
{
    switch (index) {
    case 0:
        browser_.GoBack();
        break;
    case 1:
        browser_.GoForward();
        break;
    case 2:
        browser_.Navigate2(ToQt(HtmlFolder(programFolder_).string()) + "/");
        break;
    default:
        browser_.Navigate2(Text1->toPlainText());
        break;
    }
    browser_.SetFocus();
    Label4->clear();
    Label6->clear();
    SyncAddressBox();
}

void frmSorenta::SiteButtonClicked(int index)
{
    switch (index) {
    case 0:
        browser_.GoHome();
        break;
    case 1:
        browser_.Refresh2();
        break;
    case 2:
        browser_.Navigate2(ToQt(DailyWeatherAddress(settings_, state_.ChosenRegion())));
        break;
    default:
        browser_.Navigate2(ToQt(WeeklyWeatherAddress(settings_, state_.ChosenRegion())));
        break;
    }
    browser_.SetFocus();
    SyncAddressBox();
}

void frmSorenta::EditToggleClicked()
{
    if (Command19->text() == kEditCaption) {
        Command19->setText(kEndEditCaption);
        EnterBusyMode();
        Command19->setEnabled(true);
        for (QPushButton* favourite : Command24)
            favourite->setEnabled(true);
    } else {
        Command19->setText(kEditCaption);
        LeaveBusyMode();
    }
    browser_.SetFocus();
    SyncAddressBox();
}

void frmSorenta::FavouriteButtonClicked(int index)
{
    Favourite& favourite = state_.FavouriteAt(index);
    if (Command19->text() == kEndEditCaption) {
        favourite.address = FromQt(browser_.LocationURL());
        // No page shown: the slot is emptied, name and all.
        const QString name = favourite.address.empty() ? QString() : browser_.LocationName();
        favourite.name = FromQt(name);
        Command24[index]->setToolTip(name);
        boxes_.Inform(this, QStringLiteral("「") + name + QStringLiteral("」\r\nを登録しました"));
        EditToggleClicked();
    } else if (!favourite.address.empty()) {
        browser_.Navigate2(ToQt(favourite.address));
    }
    browser_.SetFocus();
    SyncAddressBox();
}

void frmSorenta::NavigateToAddressBox()
{
    const QString text = Text1->toPlainText();
    if (text.contains(QStringLiteral("WWW")) || text.contains(QStringLiteral("www")))
        browser_.Navigate(text);
}

bool frmSorenta::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Expose && watched == static_cast<QObject*>(windowHandle())) {
        // The window system tells the frame's size only once the window is on the screen, after the
        // first resize: the browser follows the outer size it gives; nothing else moves.
        if (!isMinimized() && frameGeometry().size() != fittedOuter_)
            FitBrowserToWindow();
    } else if (event->type() == QEvent::KeyPress) {
        // Seen once, at the control that has the focus (not again as the key passes up to its
        // parents), before that control handles it; never consumed.
        auto* widget = qobject_cast<QWidget*>(watched);
        const QWidget* focused = focusWidget();
        if (widget != nullptr && widget->window() == this && (widget == focused || (focused == nullptr && widget == this))) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                NavigateToAddressBox();
        }
    } else if (event->type() == QEvent::FocusOut && watched == Text1) {
        // Only a move of the focus inside the window counts, not a switch to another window.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            NavigateToAddressBox();
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Store transfer ------------------------------------------------------------------------------

void frmSorenta::TransferClicked(const MediaTransfer& transfer)
{
    browser_.SetFocus();
    EnterBusyMode();
    ++transferDepth_;
    transfer(programFolder_, settings_, state_.Folders(), *this);
    --transferDepth_;
    LeaveBusyMode();
    GoToCurrentHour();
    SyncAddressBox();
    AfterWorkEnded();
}

std::string frmSorenta::ChooseFolder(const std::string& prompt, const std::string& startFolder)
{
    return dialogs_.ChooseFolder(prompt, startFolder);
}

void frmSorenta::ShowMessage(const std::string& text) { Inform(text); }

void frmSorenta::RunWork(const std::function<void()>& work)
{
    // The handler waits here while the work runs, and the window keeps painting.
    AsyncTask::RunAndWait(work);
}

void frmSorenta::StoreChanged()
{
    RefreshDayButtons(clock_.Today());
    GoToCurrentHour();
}

std::array<std::string, kFavouriteCount> frmSorenta::FavouriteAddresses() const
{
    std::array<std::string, kFavouriteCount> addresses;
    for (int slot = 0; slot < kFavouriteCount; ++slot)
        addresses[static_cast<std::size_t>(slot)] = state_.FavouriteAt(slot).address;
    return addresses;
}

void frmSorenta::Inform(const std::string& text) { boxes_.Inform(this, ToQt(text)); }

// ---- The search window ---------------------------------------------------------------------------

void frmSorenta::SearchClicked()
{
    if (search_ == nullptr)
        search_ = new frmSearch(
            programFolder_, settings_, [this] { return state_.ChosenRegion(); },
            [this](const SearchHit& hit, const std::string& text) { ShowSearchHit(hit, text); }, this);
    search_->show();
    search_->raise();
    search_->activateWindow();
}

void frmSorenta::ShowSearchHit(const SearchHit& hit, const std::string& text)
{
    if (WorkRunning())
        return;
    if (hit.region != state_.ChosenRegion()) {
        // The region list shows the hit's region without the jump to the present hour of a choice.
        const QSignalBlocker quiet(List2);
        List2->setCurrentRow(hit.region - 1);
        state_.ChooseRegion(hit.region);
        ShowRegionLabels();
        RefreshDayButtons(clock_.Today());
    }
    state_.ShowDay(hit.date);
    state_.ShowHour(hit.hour);
    ShowStoredPage(state_.ShownPageName(), hit.hour);
    browser_.FindText(ToQt(text), ToQt(hit.anchor));
    browser_.SetFocus();
    SyncAddressBox();
}

}  // namespace sorenta
