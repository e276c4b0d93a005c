/*
 * Drives the program's main window: it lays out the controls, shows stored listing pages in the
 * embedded browser and runs the import, the survey and the media transfers. The region, day and
 * hour shown live in state_; the navigation handlers change it and go through ShowStoredPage, then
 * usually SyncAddressBox. Import and survey run through AsyncTask with the busy controls disabled,
 * and end in FinishImport or FinishSurvey. AfterWorkEnded then carries out a close or a search hit
 * that had to wait. Load has to return true before ShowLoaded is called, and Unload saves the
 * state once at the close.
 */
#include "viewer/frmSorenta.h"

#include "dialogs/frmNotices.h"
#include "dialogs/frmSearch.h"
#include "import/ImportProgress.h"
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
#include "rules/NoticeList.h"
#include "store/StoredPageDeletion.h"
#include "viewer/AddressBox.h"
#include "viewer/FavouriteButtons.h"
#include "viewer/ImportBanner.h"
#include "programmes/Programme.h"
#include "viewer/MissingPageNotice.h"
#include "viewer/NowNextWindow.h"
#include "viewer/OnAirMarker.h"
#include "viewer/ProgramIcon.h"
#include "viewer/ProgrammeMenu.h"
#include "viewer/ReminderClock.h"
#include "viewer/SearchWindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileSystemWatcher>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QWindow>
#include <system_error>

namespace sorenta {

namespace {

// The search and notice buttons beside the address box, and the room they take from the box.
constexpr int kSearchButtonWidth = 735;
constexpr int kNoticeButtonWidth = 900;
// In twips, 735 + 120 + 900 + 120 = 1875: each button with a gap of 120. FitBrowserToWindow takes
// this and the 855 of kNowNextButtonRoom off the width left for the address box.
constexpr int kSearchButtonRoom = kSearchButtonWidth + 120 + kNoticeButtonWidth + 120;
// The 今・次 button after them, at the row's end.
constexpr int kNowNextButtonWidth = 735;
constexpr int kNowNextButtonRoom = kNowNextButtonWidth + 120;

const QString kImportCaption = QStringLiteral("取込む");
const QString kStopCaption = QStringLiteral("中止");

// Indexed by day button: BuildControls reads one entry for each of its 13 buttons, so the table
// and that loop have to change together.
const std::array<const char*, 13> kDayTooltips{
    "前日の同時間帯へ移動します", "今日の同時間帯へ移動します", "明日", "あさって", "三日後", "四日後", "五日後",
    "六日後", "一週間後", "八日後", "九日後", "十日後", "十一日後"};

// The listing day starts at 5 and runs past midnight, so index 0 to 23 stands for hour 5 to 28.
// Index 0 gives 午前5時, index 7 (hour 12) 午後0時, index 19 (hour 24) 午前0時 and index 23 (hour 28) 午前4時.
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

// context.browser is dereferenced here and must not be null. instance_ is built from the member
// programFolder_, not from context.programFolder, which has been moved from by then; so
// programFolder_ has to stay declared ahead of instance_. Settings and pages are not read for the
// window's state until Load.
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
      desktopNotice_(std::move(context.desktopNotice)),
      instance_(programFolder_)
{
    setObjectName(QStringLiteral("frmSorenta"));
    setWindowTitle(QStringLiteral("GetSorenta"));
    setWindowIcon(ProgramIcon());
    setFont(JapaneseUiFont(9));
    BuildControls();
}

// The worker lambdas use this window's members, so the destructor may not return while one runs.
// An import is asked to stop first to shorten the wait; the rule check has no stop and is waited
// out, as it reads settings_ by reference.
frmSorenta::~frmSorenta()
{
    qApp->removeEventFilter(this);
    if (!running_.isFinished()) {
        work_.RequestStop();
        running_.waitForFinished();
    }
    ruleCheck_.waitForFinished();
}

// Position and size are in twips. The window is the button's parent and so deletes it; the
// pointers kept in the members own nothing.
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
    // A label paints no background of its own, so without this the Window colour set in the
    // palette below would not show.
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, SystemColour9());
    label->setPalette(palette);
    PlaceInTwips(label, left, top, width, height);
    return label;
}

// The order matters. Helpers are made after the widgets and objects they are given, and the
// signals are connected near the end, so no handler can run into a helper that does not exist yet.
// Siblings made later are also stacked above earlier ones, which the import caption and the banner
// rely on.
void frmSorenta::BuildControls()
{
    resize(TwipsToPixels(15240), TwipsToPixels(4560));

    regionsToImportButton_ = NewButton("Command12", "取込地域", "取込む地域を指定する時にクリックします", 120, 120, 855, 375);
    regionList_ = new QListWidget(this);
    regionList_->setObjectName("List2");
    regionList_->setToolTip("放送地域を指定してください");
    regionList_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list is one entry high: a horizontal bar would leave no room for the entry.
    regionList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PlaceInTwips(regionList_, 1080, 120, 855, 420);
    regionNumberLabel_ = NewLabel("Label1", 2040, 120, 375, 375, 18);
    regionNameLabel_ = NewLabel("Label2", 2400, 120, 1215, 375, 18);
    dateLabel_ = NewLabel("Label4", 3720, 120, 1935, 375, 18);
    dateLabel_->setAlignment(Qt::AlignCenter);
    weekdayLabel_ = NewLabel("Label6", 5640, 120, 615, 375, 18);
    importButton_ = NewButton("Command1", kImportCaption, "手動で取り込みを開始します", 6360, 120, 735, 375);
    browserButtons_[0] = NewButton("Command13_0", "<", "戻る", 11760, 120, 495, 375);
    browserButtons_[1] = NewButton("Command13_1", ">", "進む", 12240, 120, 495, 375);
    browserButtons_[2] = NewButton("Command13_2", "HTML", "HTMLファイルを一覧表示", 7080, 120, 735, 375);
    browserButtons_[3] = NewButton("Command13_3", "移動", "右のアドレスに移動します", 6840, 960, 615, 495);
    siteButtons_[0] = NewButton("Command20_0", "Home", "ホームを表示します", 9960, 120, 615, 375);
    siteButtons_[1] = NewButton("Command20_1", "更新", "表示ページを更新します", 10560, 120, 615, 375);
    siteButtons_[2] = NewButton("Command20_2", "天気", "天気予報を表示します", 11160, 120, 615, 375);
    // Above the client area, so never seen.
    siteButtons_[3] = NewButton("Command20_3", "週天", "週間天気予報を表示します", 12600, -1920, 615, 375);
    for (int i = 0; i < 5; ++i)
        favouriteButtons_[i] = NewButton(QStringLiteral("Command24_%1").arg(i), QString::number(i + 1), QString(),
                                 12840 + 360 * i, 120, 375, 375);
    favouriteEditButton_ = NewButton("Command19", QString(), QString(), 14640, 120, 495, 375);
    settingsButton_ = NewButton("Command18", "設定", QString(), 9120, 120, 735, 375);
    deleteButton_ = NewButton("Command3", "消去", "取り込んだ番組表を全て削除します", 7800, 120, 615, 375);
    surveyButton_ = NewButton("Command4", "調査", "現在のサイトの状況を調べます", 8400, 120, 735, 375);

    currentHourButton_ = NewButton("Command14", "現在", "現在の時間帯へ移動します", 120, 600, 735, 855);
    previousDayButton_ = NewButton("Command2", "<", "日付をさかのぼります", 960, 600, 375, 255);
    nextDayButton_ = NewButton("Command9", ">", "日付を進めます", 1320, 600, 375, 255);
    for (int i = 0; i < 13; ++i) {
        dayButtons_[i] = NewButton(QStringLiteral("Command5_%1").arg(i), QString(), QString::fromUtf8(kDayTooltips[i]),
                                1800 + 960 * i, 600, 975, 255);
        // The button of the day shown is drawn pressed.
        dayButtons_[i]->setCheckable(true);
    }
    // Two rows of twelve, 480 twips apart: button 0 stands at 960 in the upper row, button 12 at
    // 960 again in the lower one and button 13 at 1440. The captions stay empty until Load writes
    // the hours.
    for (int i = 0; i < 24; ++i) {
        const int left = i < 12 ? 960 + 480 * i : 960 + 480 * (i - 12);
        const int top = i < 12 ? 960 : 1200;
        hourButtons_[i] = NewButton(QStringLiteral("Command6_%1").arg(i), QString(), HourTooltip(i), left, top, 495, 255);
    }
    exportButton_ = NewButton("Command7", "書", "リムーバブルディスク等にデータを保存する時に使います", 14400, 600, 375, 255);
    mediaImportButton_ = NewButton("Command8", "読", "リムーバブルディスク等からデータを取込む時に使います", 14760, 600, 375, 255);

    // These places for the three buttons at the row's end last only until FitBrowserToWindow first
    // succeeds; from then on they follow the right edge of the stretched address box.
    searchButton_ = NewButton("CommandSearch", "検索", "取り込んだ番組表から番組を探します", 7440 + 3015 + 120, 960,
                              kSearchButtonWidth, 495);
    noticeButton_ = NewButton("CommandNotice", "通知", "キーワードの条件で見つかった番組と、通知の条件を表示します",
                              7440 + 3015 + 120 + kSearchButtonWidth + 120, 960, kNoticeButtonWidth, 495);

    nowNextButton_ = NewButton("CommandNowNext", "今・次", "各チャンネルの今の番組と次の番組、新番組・最終回を一覧にします",
                               7440 + 3015 + kSearchButtonRoom, 960, kNowNextButtonWidth, 495);

    // The local pointer keeps the AddressBox type, which the connection to goRequested further
    // down needs.
    auto* addressBox = new AddressBox(this);
    addressBox_ = addressBox;
    addressBox_->setObjectName("Text1");
    PlaceInTwips(addressBox_, 7440, 960, 3015, 495);
    // Has the same rectangle as the address box and is made after it, so it covers the box
    // whenever it is shown. FitBrowserToWindow has to move both together.
    importCaption_ = new QLabel(this);
    importCaption_->setObjectName("Label5");
    importCaption_->setFrameShape(QFrame::Box);
    PlaceInTwips(importCaption_, 7440, 960, 3015, 495);
    importCaption_->hide();

    // As a child of the window the view reports its geometry in the window's own coordinates,
    // which is what PageArea clips. The 350 and 2000 taken off the size are the same margins as in
    // FitBrowserToWindow: 15240 by 4560 leaves 14890 by 2560.
    QWidget* view = browser_.Widget();
    view->setParent(this);
    view->setObjectName("WebBrowser1");
    view->move(TwipsToPixels(120), TwipsToPixels(1560));
    browser_.SetSize(15240 - 350, 4560 - 2000);

    importBanner_ = NewLabel("Label3", 120, 1920, 4215, 375, 15.75);
    importBanner_->setAlignment(Qt::AlignCenter);
    importBanner_->hide();
    // The hidden scratch lists stay, empty, as the window's design table has them: the day import
    // and the start-up deletion keep their lists in the core.
    scratchList_ = new QListWidget(this);
    scratchList_->setObjectName("List3");
    scratchList_->setSortingEnabled(true);
    PlaceInTwips(scratchList_, 4320, 1680, 3015, 780);
    scratchList_->hide();
    scratchDateList_ = new QListWidget(this);
    scratchDateList_->setObjectName("List4");
    PlaceInTwips(scratchDateList_, 4200, 2640, 1815, 240);
    scratchDateList_->hide();

    banner_ = std::make_unique<ImportBanner>(*this, *importBanner_, *importCaption_, *addressBox_);
    banner_->Place(PageArea());
    favourites_ = std::make_unique<FavouriteButtons>(*this, favouriteButtons_, *favouriteEditButton_, browser_, state_,
                                                     boxes_, [this](bool editing) {
                                                         if (editing)
                                                             EnterBusyMode();
                                                         else
                                                             LeaveBusyMode();
                                                     });
    // WorkRunning reads transfer_ without a null check, so this has to exist before a close or a
    // chosen hit can reach the window.
    transfer_ = std::make_unique<StoreTransfer>(*this, programFolder_, settings_, dialogs_, boxes_,
                                                [this] { StoreChanged(); });
    reminders_ = std::make_unique<ReminderClock>(programFolder_, settings_, clock_);
    // Takes the raw pointer of reminders_, which therefore has to be made first. The download
    // folder is passed as a function, so it is asked for when it is needed and not fixed here.
    programmeMenu_ = std::make_unique<ProgrammeMenu>(ProgrammeMenu::Setup{
        this, programFolder_, &settings_, &clock_, reminders_.get(), [this] { return browser_.DownloadFolder(); },
        [this](const QString& title) { SearchFor(title); }});
    browser_.OnStoredPageMenu([this](const std::string& pageName, const PageSpot& spot, QMenu& menu) {
        programmeMenu_->AddEntries(pageName, spot, menu);
    });

    // What EnterBusyMode disables. The notice button and the address box are not in the list and
    // stay usable during an import, which is one way a hit can be chosen while work runs;
    // ShowHitClearOf keeps such a hit for later.
    busyControls_ = {regionList_, importButton_, previousDayButton_, deleteButton_, surveyButton_};
    busyControls_.insert(busyControls_.end(), dayButtons_.begin(), dayButtons_.end());
    busyControls_.insert(busyControls_.end(), hourButtons_.begin(), hourButtons_.end());
    busyControls_.insert(busyControls_.end(), {exportButton_, mediaImportButton_, nextDayButton_, regionsToImportButton_});
    busyControls_.insert(busyControls_.end(), browserButtons_.begin(), browserButtons_.end());
    busyControls_.insert(busyControls_.end(), {currentHourButton_, settingsButton_});
    busyControls_.insert(busyControls_.end(), siteButtons_.begin(), siteButtons_.end());
    busyControls_.push_back(favouriteEditButton_);
    busyControls_.insert(busyControls_.end(), favouriteButtons_.begin(), favouriteButtons_.end());
    busyControls_.push_back(searchButton_);
    busyControls_.push_back(nowNextButton_);
    onAir_ = new OnAirMarker(clock_, browser_, this);
    // The window of current programmes is made only at its first use, so a minute may pass before
    // there is one to tell.
    connect(onAir_, &OnAirMarker::minutePassed, this, [this] {
        if (nowNext_)
            nowNext_->FollowClock();
    });

    // A change of the selection, not of the current row: tabbing into the list makes its first entry
    // current without choosing it.
    connect(regionList_, &QListWidget::itemSelectionChanged, this, [this] {
        // The signal also comes when the selection becomes empty, and ChooseRegion takes the first
        // selected item without checking that there is one.
        if (!regionList_->selectedItems().isEmpty())
            ChooseRegion();
    });
    for (int i = 0; i < 13; ++i)
        connect(dayButtons_[i], &QPushButton::clicked, this, [this, i] { DayButtonClicked(i); });
    for (int i = 0; i < 24; ++i)
        connect(hourButtons_[i], &QPushButton::clicked, this, [this, i] { HourButtonClicked(i); });
    connect(previousDayButton_, &QPushButton::clicked, this, [this] { PreviousDayClicked(); });
    connect(nextDayButton_, &QPushButton::clicked, this, [this] { NextDayClicked(); });
    connect(currentHourButton_, &QPushButton::clicked, this, [this] { GoToCurrentHour(); });
    connect(importButton_, &QPushButton::clicked, this, [this] { ImportButtonClicked(); });
    connect(surveyButton_, &QPushButton::clicked, this, [this] { SurveyButtonClicked(); });
    for (int i = 0; i < 4; ++i) {
        connect(browserButtons_[i], &QPushButton::clicked, this, [this, i] { BrowserButtonClicked(i); });
        connect(siteButtons_[i], &QPushButton::clicked, this, [this, i] { SiteButtonClicked(i); });
    }
    for (int i = 0; i < 5; ++i)
        connect(favouriteButtons_[i], &QPushButton::clicked, this, [this, i] { FavouriteButtonClicked(i); });
    connect(favouriteEditButton_, &QPushButton::clicked, this, [this] { EditToggleClicked(); });
    connect(regionsToImportButton_, &QPushButton::clicked, this, [this] {
        browser_.SetFocus();
        dialogs_.ShowRegionSelection(this);
        Activate();
        SyncAddressBox();
    });
    connect(settingsButton_, &QPushButton::clicked, this, [this] {
        // Read before the dialog opens, so that TakeMovedFavourites gets the addresses as they
        // were stored before the user could change them there.
        const auto favourites = ViewerState::StoredFavouriteAddresses(settings_);
        dialogs_.ShowSettings(this);
        state_.TakeMovedFavourites(settings_, favourites);
        Activate();
        SyncAddressBox();
    });
    connect(deleteButton_, &QPushButton::clicked, this, [this] {
        dialogs_.ShowPageDeletion(this);
        Activate();
        SyncAddressBox();
    });
    connect(exportButton_, &QPushButton::clicked, this, [this] { TransferClicked(exportToMedia_); });
    connect(mediaImportButton_, &QPushButton::clicked, this, [this] { TransferClicked(importFromMedia_); });
    connect(searchButton_, &QPushButton::clicked, this, [this] { SearchClicked(); });
    connect(nowNextButton_, &QPushButton::clicked, this, [this] { NowNextClicked(); });
    connect(noticeButton_, &QPushButton::clicked, this, [this] { NoticeClicked(); });
    connect(addressBox, &AddressBox::goRequested, this, [this] {
        // The focus leaving the box on the way goes nowhere of its own.
        goingFromAddressBox_ = true;
        BrowserButtonClicked(3);
        goingFromAddressBox_ = false;
    });
    browser_.OnPageMoved([this] { AddressFollowsPage(); });
}

// ---- Lifecycle ------------------------------------------------------------------------------------

bool frmSorenta::Load()
{
    // A false result means that another window holds this program folder and this one is not to be
    // shown. startRefused_ is set only when that window could not be woken either, so the two
    // cases can be told apart.
    if (!instance_.Claim()) {
        // The running window comes to the front instead; one that cannot be reached is named.
        if (!instance_.WakeRunning()) {
            startRefused_ = true;
            boxes_.Inform(this, instance_.HolderMessage());
        }
        return false;
    }
    // Together with the null check on folderWatch_ this lets Load run again without doubling its
    // connections. Qt::UniqueConnection works only with a member function as the slot, so
    // BringToFront cannot be wrapped in a lambda here.
    connect(&instance_, &RunningInstance::wakeRequested, this, &frmSorenta::BringToFront, Qt::UniqueConnection);
    if (folderWatch_ == nullptr) {
        folderWatch_ = new QFileSystemWatcher(this);
        // The notice list is read from this folder, so a change in it brings the count on the
        // button, and the notice window if it is open, up to date whoever wrote the change.
        folderWatch_->addPath(ToQt(programFolder_.string()));
        connect(folderWatch_, &QFileSystemWatcher::directoryChanged, this, [this] {
            UpdateNoticeButton();
            if (notices_ != nullptr && notices_->isVisible())
                notices_->Refresh();
        });
    }
    UpdateNoticeButton();

    // Key preview: the window sees every key before the focused control.
    qApp->installEventFilter(this);
    // The region row selected further down raises ChooseRegion, and with this flag its
    // GoToCurrentHour does not move the focus into the browser during the start.
    loadingFlag_ = true;
    state_.Load(settings_, clock_.Today(), [this] { dialogs_.ShowSettings(this); });
    // A saved place that no screen shows falls back to the default one.
    const WindowPlacement& saved = state_.SavedPlacement();
    const WindowPlacement defaults;
    placed_ = PlaceOnSomeScreen(QPoint(saved.left, saved.top), QPoint(defaults.left, defaults.top), size());
    favourites_->ShowNames();

    // With an error code the calls do not throw: a folder that exists already is no error, and one
    // that cannot be made does not stop the start.
    std::error_code error;
    std::filesystem::create_directory(HtmlFolder(programFolder_), error);
    std::filesystem::create_directory(ImageFolder(programFolder_), error);

    // Regions count from 1 and rows from 0, so region 3 stands in row 2; ChooseRegion and
    // ShowRegionDayHour convert the same way. Clearing first keeps a second Load from listing the
    // regions twice.
    regionList_->clear();
    for (RegionIndex index = 1; index <= kRegionCount; ++index)
        regionList_->addItem(ToQt(std::string(RegionAt(index).DisplayName)));
    FitListToWholeRows(regionList_);
    // The caption is data as well: HourButtonClicked reads the hour back from it, so it must stay
    // a plain number, 5 to 28.
    for (int i = 0; i < 24; ++i)
        hourButtons_[i]->setText(QString::number(i + 5));

    if (IsRegionIndex(state_.ChosenRegion()))
        regionList_->setCurrentRow(state_.ChosenRegion() - 1);  // raises ChooseRegion
    // Comes after the region choice has refreshed the day buttons, which may then still offer a
    // page deleted here; Activate refreshes them again when the window is shown.
    if (ReadSettingTruth(settings_, SettingKey::DeleteOldAtStart))
        DeleteOldPagesAtStart();
    loadingFlag_ = false;
    return true;
}

// Needs a Load that returned true, as placed_ and the saved state come from it. A minimised or
// maximised start does not use the position here; ApplyResizeRule moves the window there once it
// is in the normal state.
void frmSorenta::ShowLoaded()
{
    reminders_->Start();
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
    onAir_->Start();
    Activate();
}

// Ends the start and follows each dialog opened from the tool bar, since pages, settings or
// regions may have changed there. With a region chosen it goes back to the present hour, so the
// day looked at before the dialog is left. Region 0 means that none is chosen yet, and the user is
// asked for one.
void frmSorenta::Activate()
{
    if (state_.ChosenRegion() != 0) {
        RefreshDayButtons(clock_.Today());
        GoToCurrentHour();
    } else {
        regionNumberLabel_->clear();
        // The list to choose from is marked and has the focus, before and after the message.
        MarkRegionList(true);
        regionList_->setFocus(Qt::OtherFocusReason);
        Inform("初めに放送地域を指定してください");
        regionList_->setFocus(Qt::OtherFocusReason);
    }
}

// An empty style sheet takes the border off again and gives the list back its usual look.
void frmSorenta::MarkRegionList(bool marked)
{
    regionList_->setProperty("awaitsChoice", marked);
    regionList_->setStyleSheet(marked ? QStringLiteral("QListWidget { border: 2px solid #e05000; }") : QString());
}

// Clears only the minimised bit of the window state, so a window that was maximised before comes
// back maximised. Also runs when a second start of the program wakes this one.
void frmSorenta::BringToFront()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

// Needs a valid region in state_, as RegionAt is asked without a check; both callers set the
// region just before.
void frmSorenta::ShowRegionLabels()
{
    regionNumberLabel_->setText(QString::number(state_.ChosenRegion()));
    regionNameLabel_->setText(ToQt(std::string(RegionAt(state_.ChosenRegion()).DisplayName)));
}

// Runs for the user's choice and for the row that Load selects. The region goes into state_ first,
// because the labels, the day buttons and the page shown are all worked out from it.
// ShowRegionDayHour blocks the signal that leads here, as it wants a given day and not the present
// hour.
void frmSorenta::ChooseRegion()
{
    // A choice made in the list by the keyboard leaves the focus there, so the arrow keys go on
    // moving in the list.
    const bool listFocused = regionList_->hasFocus();
    state_.ChooseRegion(regionList_->row(regionList_->selectedItems().first()) + 1, settings_);
    MarkRegionList(false);
    ShowRegionLabels();
    RefreshDayButtons(clock_.Today());
    GoToCurrentHour();
    SyncAddressBox();
    if (listFocused)
        regionList_->setFocus(Qt::OtherFocusReason);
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

// Called after each resize and each change of the window state. A minimised window, or one too
// small for FitBrowserToWindow, keeps its last layout, position and focus.
void frmSorenta::ApplyResizeRule()
{
    if (isMinimized() || !FitBrowserToWindow())
        return;
    // In the normal state the window stands at the position read at start.
    if (!isMaximized() && !isFullScreen() && pos() != placed_.pixels)
        move(placed_.pixels);
    // Until a region is chosen the focus stays on the list to choose it from.
    if (state_.ChosenRegion() != 0 || !regionList_->hasFocus())
        browser_.SetFocus();
}

// Returns false and changes nothing when the window is narrower than 8200 or lower than 2100
// twips. It measures the outer frame, so the margins taken off below have to cover the window's
// borders and title bar too.
bool frmSorenta::FitBrowserToWindow()
{
    const QSize outer = frameGeometry().size();
    const int width = PixelsToTwips(outer.width());
    const int height = PixelsToTwips(outer.height());
    if (width < 8200 || height < 2100)
        return false;
    // Remembered so that the Expose branch of eventFilter fits again only when the outer size has
    // really changed.
    fittedOuter_ = outer;
    browser_.SetSize(width - 350, height - 2000);
    banner_->Place(PageArea());
    // The address box stretches to the window's right edge but for the search button at its end,
    // the one place of the control rows that no control of the design holds at any width.
    const int addressWidth = width - 7800 - kSearchButtonRoom - kNowNextButtonRoom;
    // For a width of 15240 the box gets 15240 - 7800 - 1875 - 855 = 4710 twips. The search button
    // then starts at 12270, the notice button at 13125 and the last button at 14145, ending at
    // 14880.
    PlaceInTwips(addressBox_, 7440, 960, addressWidth, 495);
    PlaceInTwips(importCaption_, 7440, 960, addressWidth, 495);
    PlaceInTwips(searchButton_, 7440 + addressWidth + 120, 960, kSearchButtonWidth, 495);
    PlaceInTwips(noticeButton_, 7440 + addressWidth + 120 + kSearchButtonWidth + 120, 960, kNoticeButtonWidth, 495);
    PlaceInTwips(nowNextButton_, 7440 + addressWidth + kSearchButtonRoom + 120, 960, kNowNextButtonWidth, 495);
    return true;
}

// Clipped to the window, because the view can reach beyond it while the window is smaller than
// FitBrowserToWindow accepts.
QRect frmSorenta::PageArea() const
{
    return browser_.Widget()->geometry().intersected(rect());
}

// A close during work is refused but remembered, and AfterWorkEnded closes the window later. Only
// an import in the Running state is asked to stop; a second close while it is stopping just waits,
// and a survey or a transfer runs to its end.
void frmSorenta::closeEvent(QCloseEvent* event)
{
    if (WorkRunning()) {
        // Closes once the running work has ended; an import is asked to stop first.
        closePending_ = true;
        if (importState_ == ImportState::Running)
            StopImport();
        event->ignore();
        return;
    }
    Unload();
    event->accept();
}

// Saves once, however often it is called. The claim on the program folder is released last, so the
// settings are written while no other window can have taken the folder over.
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
    if (nowNext_ && nowNext_->isVisible())
        nowNext_->SavePlace();
    instance_.Release();
}

// ---- Day and hour navigation ---------------------------------------------------------------------

std::filesystem::path frmSorenta::HtmlPath(const std::string& pageName) const
{
    return HtmlFolder(programFolder_) / pageName;
}

// Writes month, day and weekday on each button, 7 March as "03/07" and its weekday, and disables
// the buttons whose page file is missing. The caption has no year, so dayButtonYears_ keeps one
// for each button; around New Year they differ within the row. MarkShownDay reads both back and
// therefore comes after the loop.
void frmSorenta::RefreshDayButtons(const Date& base)
{
    for (int i = 0; i < 13; ++i) {
        const Date d = DayButtonDate(base, i);
        dayButtons_[i]->setEnabled(true);
        dayButtons_[i]->setText(QStringLiteral("%1/%2%3")
                                 .arg(d.month, 2, 10, QLatin1Char('0'))
                                 .arg(d.day, 2, 10, QLatin1Char('0'))
                                 .arg(WeekdayText(d)));
        if (!FileExists(HtmlPath(LocalPageName(0, state_.ChosenRegion(), d))))
            dayButtons_[i]->setEnabled(false);
        dayButtonYears_[static_cast<std::size_t>(i)] = d.year;
    }
    MarkShownDay();
    // The store or the chosen region may have changed.
    if (nowNext_)
        nowNext_->StoreChanged();
}

// The date is rebuilt from the caption and the year kept for the button. If the caption gives no
// date, the day shown stays and its page is loaded again.
void frmSorenta::DayButtonClicked(int index)
{
    const std::optional<Date> date =
        DayButtonCaptionDate(dayButtonYears_[static_cast<std::size_t>(index)], FromQt(dayButtons_[index]->text()));
    state_.ShowDay(date.value_or(state_.ShownDate()));
    ShowStoredPage(state_.ShownPageName(), state_.ShownHour());
    browser_.SetFocus();
    SyncAddressBox();
}

// The hour goes on counting after midnight: button 19 carries 24 and opens the same day's page at
// that hour, not the next day's page at 0.
void frmSorenta::HourButtonClicked(int index)
{
    const int hour = hourButtons_[index]->text().toInt();
    ShowStoredPage(state_.ShownPageName(), hour);
    state_.ShowHour(hour);
    browser_.SetFocus();
    SyncAddressBox();
}

// Steps by one day whether or not that day has a page; ShowStoredPage puts a notice in place of a
// missing one.
void frmSorenta::PreviousDayClicked()
{
    state_.StepDay(-1);
    ShowStoredPage(state_.ShownPageName(), state_.ShownHour());
    browser_.SetFocus();
    // The labels follow the day shown; the address box stays as it is.
    ShowDateLabels();
}

// ShowStoredPage empties the address box, so the text for a missing page can be written only after
// it. SyncAddressBox is not called here, as it would replace that text with the address.
void frmSorenta::NextDayClicked()
{
    state_.StepDay(1);
    ShowStoredPage(state_.ShownPageName(), state_.ShownHour());
    browser_.SetFocus();
    if (!FileExists(HtmlPath(state_.ShownPageName())))
        addressBox_->setPlainText("データがありません");
    ShowDateLabels();
}

// Drops the day and hour shown in favour of the clock's. While Load runs, the focus and the
// address box are left alone here.
void frmSorenta::GoToCurrentHour()
{
    state_.GoToCurrentHour(clock_.Now());
    ShowStoredPage(state_.ShownPageName(), state_.ShownHour());
    if (!loadingFlag_) {
        browser_.SetFocus();
        SyncAddressBox();
    }
}

// Opens the page of a day at an hour, or a notice if the file is missing. The box is left empty,
// and callers that want the address in it call SyncAddressBox afterwards. state_ is only read
// here, so callers set the day themselves.
void frmSorenta::ShowStoredPage(const std::string& pageName, int hour)
{
    const QString location = ToQt(StoredPageLocation(programFolder_, pageName, hour));
    if (FileExists(HtmlPath(pageName))) {
        browser_.Navigate(location);
    } else {
        // The view says what is missing, under the page's own address.
        const RegionIndex region = state_.ChosenRegion();
        // The notice depends on the range of days an import could still fetch and on whether the
        // region has stored pages at all. That last question is asked only for a valid region, and
        // a page name without a date falls back to the day shown.
        const ImportDayRange fetchable = DaysToImport(settings_, clock_.Today());
        const std::string notice = MissingPageNotice(region, PageDate(pageName).value_or(state_.ShownDate()),
                                                     IsRegionIndex(region) && RegionHasStoredPages(programFolder_, region),
                                                     fetchable.first, fetchable.last);
        browser_.ShowNotice(location, ToQt(notice));
    }
    addressBox_->setPlainText(QString());
    MarkShownDay();
}

// The title is set only when no import is running or stopping. An address with "#L" is that of a
// stored page, and only then do the date labels follow; for other pages they stay as the caller
// left them.
void frmSorenta::SyncAddressBox()
{
    if (importState_ == ImportState::Idle)
        setWindowTitle(kProgramTitle);
    const QString address = browser_.LocationURL();
    addressBox_->setPlainText(address);
    if (address.contains(QStringLiteral("#L")))
        ShowDateLabels();
}

void frmSorenta::ShowDateLabels()
{
    const Date d = state_.LabelDate();
    dateLabel_->setText(DateText(d));
    weekdayLabel_->setText("(" + WeekdayText(d) + ")");
}

// Sets each button anew, because a click on a checkable button toggles it by itself: pressing the
// day already shown would otherwise leave it drawn as released. A caption that gives no date is
// never marked.
void frmSorenta::MarkShownDay()
{
    for (int i = 0; i < 13; ++i) {
        const std::optional<Date> date =
            DayButtonCaptionDate(dayButtonYears_[static_cast<std::size_t>(i)], FromQt(dayButtons_[i]->text()));
        dayButtons_[i]->setChecked(date && *date == state_.ShownDate());
    }
}

// ---- Busy mode, the import run and the survey ----------------------------------------------------

void frmSorenta::EnterBusyMode()
{
    // The mode is a plain switch and not counted: a single LeaveBusyMode ends it however often it
    // was entered.
    for (QWidget* control : busyControls_)
        control->setEnabled(false);
}

// The day buttons are passed over, since enabling them all would offer days without a page;
// RefreshDayButtons decides on each of them by its file.
void frmSorenta::LeaveBusyMode()
{
    for (QWidget* control : busyControls_) {
        if (std::find(dayButtons_.begin(), dayButtons_.end(), control) == dayButtons_.end())
            control->setEnabled(true);
    }
    RefreshDayButtons(clock_.Today());
}

// One button starts and stops the import, and importState_ goes from Idle to Running, to Stopping
// if a stop is asked for, and back to Idle in FinishImport. Calling this during a run therefore
// stops it.
void frmSorenta::ImportButtonClicked()
{
    // While stopping the button is disabled; the run must end first.
    if (importState_ == ImportState::Stopping)
        return;
    if (importState_ == ImportState::Running) {
        StopImport();
        return;
    }
    if (state_.ChosenRegion() == 0) {
        Inform("まず地域を指定してください");
        return;
    }
    importButton_->setText(kStopCaption);
    banner_->Begin();
    setCursor(Qt::WaitCursor);
    EnterBusyMode();
    // EnterBusyMode has just disabled this button with the others, but during the run it is the
    // way to stop.
    importButton_->setEnabled(true);
    importState_ = ImportState::Running;
    // Copied before the worker starts, so that the worker does not read state_ while the window
    // uses it.
    const RegionIndex region = state_.ChosenRegion();
    work_.StartingImport();
    // The future is kept for the destructor to wait on. The captions and progress are passed to
    // AsyncTask::Deliver with their own copies, so the worker does not touch the banner itself. A
    // failure text returned by Import and an exception both end in FinishImport, which gives the
    // controls back; an empty text means no failure.
    running_ = AsyncTask::RunThenCallback(
        this,
        [this, region] {
            return work_.Import(
                region,
                [this](const std::string& caption) {
                    AsyncTask::Deliver(this, [this, text = ToQt(caption)] { banner_->ShowCaption(text); });
                },
                [this](const ImportProgress& progress) {
                    AsyncTask::Deliver(this, [this, progress] { banner_->ShowProgress(progress); });
                });
        },
        [this](const std::string& failure) { FinishImport(failure); },
        [this](const std::string& error) { FinishImport("取込みを続けられませんでした（" + error + "）"); });
}

// Only asks for the stop and returns. The run ends later, and FinishImport tells by the Stopping
// state that it was stopped.
void frmSorenta::StopImport()
{
    // The caption stays "中止" on a disabled button, and the window says that it stops, until the run
    // has really ended: only then is the button "取込む" again.
    importButton_->setEnabled(false);
    banner_->HideCaption();
    banner_->Stopping();
    work_.RequestStop();
    importState_ = ImportState::Stopping;
    SyncAddressBox();
}

// Takes the text of a failure, empty when there was none, and brings the window back from the busy
// mode. Whether the run was stopped has to be read first, because importState_ is reset further
// down.
void frmSorenta::FinishImport(const std::string& failureMessage)
{
    const bool stopped = importState_ == ImportState::Stopping;
    unsetCursor();
    RefreshDayButtons(clock_.Today());
    GoToCurrentHour();
    LeaveBusyMode();
    importButton_->setText(kImportCaption);
    SyncAddressBox();
    // Has to come before AfterWorkEnded: WorkRunning reads this state, and a waiting close or hit
    // would otherwise be held back with nothing left to release it.
    importState_ = ImportState::Idle;
    banner_->End(stopped, !failureMessage.empty());
    // The pages a run wrote before it stopped or failed may hold hits too. A failure is the window's
    // own message box; the desktop hears only of hits.
    StartRuleCheck();
    if (!failureMessage.empty())
        Inform(failureMessage);
    // Announced before AfterWorkEnded, which may close the window.
    emit importRunEnded();
    AfterWorkEnded();
}

// Progress is written into the address box, and surveyRunning_ keeps AddressFollowsPage from
// overwriting it when the page moves meanwhile. As with the import, a returned failure and an
// exception end in the same place.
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
                AsyncTask::Deliver(this, [this, text = ToQt(progress)] { addressBox_->setPlainText(text); });
            });
        },
        [this](const ImportAndSurvey::SurveyOutcome& outcome) { FinishSurvey(outcome); },
        [this](const std::string& error) { FinishSurvey({true, "調査を続けられませんでした（" + error + "）"}); });
}

void frmSorenta::FinishSurvey(const ImportAndSurvey::SurveyOutcome& outcome)
{
    LeaveBusyMode();
    // Has to come before the report is written, as it fills the box with the page's address. After
    // a failure that address stays, and the text goes into a message box.
    SyncAddressBox();
    surveyRunning_ = false;
    if (outcome.failed)
        Inform(outcome.text);
    else
        addressBox_->setPlainText(ToQt(outcome.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    emit surveyEnded();
    AfterWorkEnded();
}

// Called at the end of an import, a survey and a transfer. A pending close comes before a waiting
// hit, and the hit is taken out of waitingHit_ before it is shown, so it is shown once.
void frmSorenta::AfterWorkEnded()
{
    if (closePending_ && !WorkRunning())
        close();
    else if (waitingHit_ && !WorkRunning())
        ShowHitClearOf(*std::exchange(waitingHit_, std::nullopt), waitingHitFrom_);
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
        browser_.Navigate2(addressBox_->toPlainText());
        break;
    }
    browser_.SetFocus();
    // The page opened may belong to no day, so the labels are emptied first; SyncAddressBox fills
    // them again if the address is that of a stored page.
    dateLabel_->clear();
    weekdayLabel_->clear();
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
    favourites_->ToggleClicked();
    browser_.SetFocus();
    SyncAddressBox();
}

void frmSorenta::FavouriteButtonClicked(int index)
{
    favourites_->ButtonClicked(index);
    browser_.SetFocus();
    SyncAddressBox();
}

void frmSorenta::AddressFollowsPage()
{
    // Not over what the user is typing, nor over the survey's report.
    if (!addressBox_->hasFocus() && !surveyRunning_)
        addressBox_->setPlainText(browser_.LocationURL());
}

// Opens the text only if it contains "www" or "WWW", since this runs on Enter in other controls
// and when the focus leaves the box, where any other text is likely the page's own address. The 移動
// button goes through Navigate2 and has no such condition.
void frmSorenta::NavigateToAddressBox()
{
    const QString text = addressBox_->toPlainText();
    if (text.contains(QStringLiteral("WWW")) || text.contains(QStringLiteral("www")))
        browser_.Navigate(text);
}

// Installed on the application, so it sees the events of every object in the program, and each
// branch first checks whom the event is for. Expose is sent to the native QWindow and not to the
// widget, hence the comparison with windowHandle().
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
            // In the address box itself Enter is 移動.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && widget != addressBox_)
                NavigateToAddressBox();
        }
    } else if (event->type() == QEvent::FocusOut && watched == addressBox_ && !goingFromAddressBox_) {
        // Only a move of the focus inside the window counts, not a switch to another window.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A switch to another program or an opened context menu also takes the focus away, but the
        // user has not finished with the box then.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            NavigateToAddressBox();
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Store transfer ------------------------------------------------------------------------------

void frmSorenta::TransferClicked(const MediaTransfer& transfer)
{
    browser_.SetFocus();
    // The window keeps painting during Run, so the controls are locked for its length. A close
    // that comes meanwhile sees the transfer through WorkRunning, is put off, and is carried out
    // by AfterWorkEnded at the end of this method.
    EnterBusyMode();
    transfer_->Run(transfer, state_.Folders());
    LeaveBusyMode();
    GoToCurrentHour();
    SyncAddressBox();
    AfterWorkEnded();
}

void frmSorenta::StoreChanged()
{
    RefreshDayButtons(clock_.Today());
    GoToCurrentHour();
}

// An import that is stopping still counts as running. The check of the keyword rules does not
// count, so it holds back neither a close nor a hit; the destructor waits for it instead.
bool frmSorenta::WorkRunning() const
{
    return importState_ != ImportState::Idle || surveyRunning_ || transfer_->Running();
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
    if (search_ == nullptr) {
        // Made at the first use and kept, so a later press brings the same window back. The region
        // is passed as a function, because it may change while the window stays open.
        search_ = new frmSearch(
            programFolder_, settings_, [this] { return state_.ChosenRegion(); },
            [this](const SearchHit& hit, const std::string& text) { return ShowSearchHit(hit, text); }, this);
        // A rule added there shows in the 通知 window at once.
        connect(search_, &frmSearch::ruleAdded, this, [this] {
            if (notices_ != nullptr)
                notices_->Refresh();
        });
    }
    search_->show();
    search_->raise();
    search_->activateWindow();
}

void frmSorenta::SearchFor(const QString& text)
{
    // Makes the search window if there is none yet, so search_ can be used on the next line.
    SearchClicked();
    search_->SearchFor(text);
}

QString frmSorenta::ShowSearchHit(const SearchHit& hit, const std::string&) { return ShowHitClearOf(hit, search_); }

// Returns an empty text when the hit is shown, otherwise the message for the window it was chosen
// in. During work the hit is kept, and a later choice replaces an earlier one, so only the last is
// shown when the work ends.
QString frmSorenta::ShowHitClearOf(const SearchHit& hit, QWidget* from)
{
    if (WorkRunning()) {
        waitingHit_ = hit;
        waitingHitFrom_ = from;
        return QStringLiteral("取込み（または調査）の途中です。終わると、選んだ番組を表示します");
    }
    ShowRegionDayHour(hit.region, hit.date, hit.hour);
    // The window the hit was chosen in steps aside of the hit it covers.
    const QPointer<QWidget> search = from;
    const QRect cover = search && search->isVisible() ? search->frameGeometry() : QRect();
    // The answer comes only once the page has loaded, when the window may be closed or gone. The
    // lambda therefore holds a QPointer, which turns null if the window is deleted, and moves it
    // only if it is visible and the text was found.
    browser_.FindText({ToQt(hit.matchText), hit.cell, ToQt(hit.anchor)}, cover, [search](const QRect& cell) {
        if (search && search->isVisible() && !cell.isEmpty())
            if (const std::optional<QPoint> place = PlaceClearOf(search->frameGeometry(), cell, search->screen()->availableGeometry()))
                search->move(*place);
    });
    browser_.SetFocus();
    SyncAddressBox();
    return {};
}

}  // namespace sorenta

namespace sorenta {

// The region has to be a valid one, as its row is region - 1. For the region already shown only
// the day and the hour change. With the list's signal blocked, the steps of ChooseRegion that are
// still wanted are done here.
void frmSorenta::ShowRegionDayHour(RegionIndex region, const Date& day, int hour)
{
    if (region != state_.ChosenRegion()) {
        // The region list shows the region without the jump to the present hour of a choice.
        const QSignalBlocker quiet(regionList_);
        regionList_->setCurrentRow(region - 1);
        state_.ChooseRegion(region, settings_);
        ShowRegionLabels();
        RefreshDayButtons(clock_.Today());
    }
    state_.ShowDay(day);
    state_.ShowHour(hour);
    ShowStoredPage(state_.ShownPageName(), hour);
}

// ---- The 今・次 window ----------------------------------------------------------------------------

void frmSorenta::NowNextClicked()
{
    if (nowNext_ == nullptr)
        nowNext_ = new NowNextWindow(
            programFolder_, settings_, clock_, [this] { return state_.ChosenRegion(); },
            [this](const Programme& programme) { return ShowProgramme(programme); },
            [this] {
                // ImportButtonClicked would stop an import that is running, so the request to
                // start one is passed on only when nothing runs.
                if (!WorkRunning())
                    ImportButtonClicked();
            },
            this);
    nowNext_->show();
    nowNext_->raise();
    nowNext_->activateWindow();
}

// Returns an empty text once the programme is shown. Unlike a search hit, a programme chosen
// during work is not kept, and the message asks the user to choose again.
QString frmSorenta::ShowProgramme(const Programme& programme)
{
    if (WorkRunning())
        return QStringLiteral("取込み（または調査）の途中です。終わってから選んでください");
    ShowRegionDayHour(programme.region, programme.broadcastDate, programme.hour);
    browser_.SetFocus();
    SyncAddressBox();
    return {};
}

// ---- The notices of the keyword rules ------------------------------------------------------------

void frmSorenta::UpdateNoticeButton()
{
    // The count is read from the stored list each time: three unseen notices give "通知 (3)", none
    // the plain caption.
    const std::size_t unseen = CountUnseen(ReadNoticeList(programFolder_));
    noticeButton_->setText(unseen == 0 ? QStringLiteral("通知") : QStringLiteral("通知 (%1)").arg(unseen));
}

void frmSorenta::NoticeClicked()
{
    if (notices_ == nullptr) {
        notices_ = new frmNotices(programFolder_, settings_, [this](const ListedHit& hit) { return ShowListedHit(hit); },
                                  this);
        connect(notices_, &frmNotices::seenChanged, this, [this] { UpdateNoticeButton(); });
    }
    // The minutes of the settings at this opening; a second press takes the reminder back.
    notices_->SetReminder(QStringLiteral("%1分前に通知").arg(reminders_->Minutes()), [this](const ListedHit& hit) {
        const Programme& programme = hit.programme;
        const QString title = ToQt(programme.title);
        // A programme that ends at this very minute already counts as over. This is tested before
        // the reminder is looked up, so one that has ended can neither be set nor taken back here.
        if (MinutesSinceEpoch(programme.stop) <= MinutesSinceEpoch(clock_.Now()))
            return QStringLiteral("「%1」はもう終わっています").arg(title);
        // The same press sets or takes back, depending on whether a reminder exists. A false
        // result from Forget or RemindOf is reported as a folder that cannot be written to.
        if (reminders_->ReminderOf(programme)) {
            if (!reminders_->Forget(programme))
                return QStringLiteral("通知を取り消せませんでした（番組表のフォルダに書き込めません）。");
            return QStringLiteral("「%1」の通知を取り消しました").arg(title);
        }
        if (!reminders_->RemindOf(programme))
            return QStringLiteral("通知を設定できませんでした（番組表のフォルダに書き込めません）。");
        return QStringLiteral("「%1」の始まる %2 分前に通知します（もう一度押すと取り消します）")
            .arg(title)
            .arg(reminders_->Minutes());
    });
    notices_->Open();
}

// Turns a listed programme into a search hit so that both take the same path, including the wait
// during work. For hour 21 the anchor is "L21"; the cell is not set here, so the anchor and the
// title say where to look.
QString frmSorenta::ShowListedHit(const ListedHit& listed)
{
    const Programme& programme = listed.programme;
    SearchHit hit;
    hit.region = programme.region;
    hit.date = programme.broadcastDate;
    hit.hour = programme.hour;
    hit.cellText = programme.title;
    hit.pageName = programme.pageName;
    // The title is marked from the row of its hour on.
    hit.anchor = "L" + std::to_string(programme.hour);
    hit.matchText = programme.title;
    return ShowHitClearOf(hit, notices_);
}

void frmSorenta::StartRuleCheck()
{
    // Nothing of the window goes to the worker: the settings and the notifier are shared with it, and
    // the window waits for it before it goes.
    const std::filesystem::path folder = programFolder_;
    const SettingsFile& settings = settings_;
    // Taken when the import ends, not when the worker gets to it, so waiting for an earlier check
    // does not shift the time used.
    const DateTime now = clock_.Now();
    const DesktopNotifier notify = desktopNotice_;
    // Copied before ruleCheck_ is replaced. Each check waits for the one before it, so the
    // destructor's wait for the newest covers the earlier ones too. The first time this is an
    // empty future, which counts as finished.
    const QFuture<void> previous = ruleCheck_;
    ruleCheck_ = AsyncTask::RunThenCallback(
        this,
        [previous, folder, &settings, now, notify] {
            // One check after the other: the later one then finds the earlier one's hits announced.
            QFuture<void>(previous).waitForFinished();
            return CheckRulesAfterImport(folder, settings, now, notify);
        },
        [this](const ImportRuleCheck& check) {
            UpdateNoticeButton();
            if (notices_ != nullptr && notices_->isVisible())
                notices_->Refresh();
            if (!check.remembered || !check.listed)
                Inform("見つかった番組を記録できませんでした: " + programFolder_.string());
            // Sent on this path and after an exception, so whoever waits for the end of the check
            // hears of it either way.
            emit ruleCheckEnded();
        },
        [this](const std::string& error) {
            Inform("通知の条件を調べられませんでした（" + error + "）");
            emit ruleCheckEnded();
        });
}

}  // namespace sorenta
