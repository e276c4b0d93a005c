#pragma once

#include "model/Clock.h"
#include "model/Date.h"
#include "model/Region.h"
#include "model/SettingsFile.h"
#include "model/ViewerState.h"
#include "qtkit/MessageBoxes.h"
#include "qtkit/RunningInstance.h"
#include "qtkit/ScreenPlace.h"
#include "store/StoreSearch.h"
#include "viewer/ImportAndSurvey.h"
#include "viewer/ImportRuleCheck.h"
#include "viewer/StoreTransfer.h"
#include "viewer/ViewerDialogs.h"
#include "viewer/WebBrowser.h"

#include <QFuture>
#include <QPointer>
#include <QWidget>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QFileSystemWatcher;
class QLabel;
class QListWidget;
class QTextEdit;
class QPushButton;

namespace sorenta {

class FavouriteButtons;
class ImportBanner;
class ProgrammeMenu;
class ReminderClock;
class NowNextWindow;
class OnAirMarker;
class frmSearch;
struct Programme;
class frmNotices;
struct ListedHit;

// What the main window is given: the program folder and everything it talks to.
struct ViewerContext {
    std::filesystem::path programFolder;
    const SettingsFile& settings;
    const Clock& clock;
    MessageBoxes& boxes;
    // Becomes a child of the window, which owns it from then on.
    WebBrowser* browser;
    ViewerDialogs& dialogs;
    ImportAndSurvey& work;
    // "書" and "読".
    MediaTransfer exportToMedia = &ExportToMedia;
    MediaTransfer importFromMedia = &ImportFromMedia;
    // Where the new hits of the keyword rules after an import are shown besides the 通知 list.
    DesktopNotifier desktopNotice = &ShowDesktopNotice;
};

// The program's one lasting window: the stored listings by day and hour, the browser toolbar,
// favourites, and the buttons of the import, the survey and the store transfer. It places the
// controls and connects them; what a control sets going that is not the window's own lives in a
// file of its own (ImportBanner, FavouriteButtons, StoreTransfer).
class frmSorenta final : public QWidget {
    Q_OBJECT

public:
    explicit frmSorenta(ViewerContext context, QWidget* parent = nullptr);
    ~frmSorenta() override;

    // Reads the saved state before the window is shown. False when another instance already runs:
    // the program then ends, and the settings file has been neither read nor written.
    bool Load();
    // After a Load that returned false: true when no running window could be reached and a message
    // said who holds the folder (the program then ends with a failure status).
    bool StartRefused() const { return startRefused_; }
    // Shows the window in the saved state, then the first activation.
    void ShowLoaded();
    // The window became active again after one of the program's dialogs (or first shown).
    void Activate();

    void RefreshDayButtons(const Date& base);
    void ShowStoredPage(const std::string& pageName, int hour);
    void GoToCurrentHour();
    void SyncAddressBox();
    void ShowDateLabels();
    // Draws the day button of the day shown pressed, the others not.
    void MarkShownDay();
    // A later start of the program asked for this window.
    void BringToFront();
    void ShowRegionLabels();
    void EnterBusyMode();
    void LeaveBusyMode();
    // A hit of the search window: its page and hour, through the day and hour navigation, with its
    // own cell marked and clear of the search window. While an import or survey runs the hit waits
    // for its end; the text returned says so (empty when shown).
    QString ShowSearchHit(const SearchHit& hit, const std::string& text);
    // Opens the search window with the text in its box and searches (「この番組を検索」).
    void SearchFor(const QString& text);
    // The reminders of the program folder, shown while the window runs (「N分前に通知」); use
    // Reminders().RemindOf(programme) to add one.
    ReminderClock& Reminders() { return *reminders_; }
    // A programme chosen in the 今・次 window: its region's page of its day at its hour. While an
    // import or survey runs nothing moves; the text returned says so (empty when shown).
    QString ShowProgramme(const Programme& programme);
    // A hit of the 通知 window: its page at its hour, as a search hit is shown.
    QString ShowListedHit(const ListedHit& hit);
    // The caption of the 通知 button follows the hits not seen yet.
    void UpdateNoticeButton();

    const ViewerState& State() const { return state_; }
    RegionIndex ChosenRegion() const { return state_.ChosenRegion(); }
    Date ShownDate() const { return state_.ShownDate(); }
    int ShownHour() const { return state_.ShownHour(); }
    const std::string& ShownPageName() const { return state_.ShownPageName(); }
    const sorenta::RememberedFolders& RememberedFolders() const { return state_.Folders(); }
    std::array<std::string, kFavouriteCount> FavouriteAddresses() const;
    bool WorkRunning() const;

signals:
    // The import run has ended and the window is idle again.
    void importRunEnded();
    void surveyEnded();
    // The keyword rules' check after an import has ended (the 通知 button counts its hits).
    void ruleCheckEnded();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class ImportState { Idle, Running, Stopping };

    void BuildControls();
    QPushButton* NewButton(const QString& name, const QString& caption, const QString& tooltip, int left, int top,
                           int width, int height);
    QLabel* NewLabel(const QString& name, int left, int top, int width, int height, double points);

    void ChooseRegion();
    // Marks the region list as the control to use first (a coloured frame), or takes the mark off.
    void MarkRegionList(bool marked);
    void DeleteOldPagesAtStart();
    void ApplyResizeRule();
    // The browser, the address box and the progress label follow the window's outer size; false
    // (nothing done) below the smallest size the rule serves.
    bool FitBrowserToWindow();
    // The part of the window that the browser's page takes.
    QRect PageArea() const;
    void Unload();

    void DayButtonClicked(int index);
    void HourButtonClicked(int index);
    void PreviousDayClicked();
    void NextDayClicked();
    void ImportButtonClicked();
    // 中止, or a close during the run: the run is asked to stop after its current day.
    void StopImport();
    void FinishImport(const std::string& failureMessage);
    void SurveyButtonClicked();
    void FinishSurvey(const ImportAndSurvey::SurveyOutcome& outcome);
    void BrowserButtonClicked(int index);
    void SiteButtonClicked(int index);
    void EditToggleClicked();
    void FavouriteButtonClicked(int index);
    void NavigateToAddressBox();
    // The page moved by itself (a link followed): the address box shows where it is now.
    void AddressFollowsPage();
    void TransferClicked(const MediaTransfer& transfer);
    // A transfer changed the stored pages.
    void StoreChanged();
    void AfterWorkEnded();
    void SearchClicked();
    void NowNextClicked();
    // The stored page of a region and day at an hour, through the day and hour navigation.
    void ShowRegionDayHour(RegionIndex region, const Date& day, int hour);
    void NoticeClicked();
    void StartRuleCheck();
    QString ShowHitClearOf(const SearchHit& hit, QWidget* from);

    std::filesystem::path HtmlPath(const std::string& pageName) const;
    void Inform(const std::string& text);

    std::filesystem::path programFolder_;
    const SettingsFile& settings_;
    const Clock& clock_;
    MessageBoxes& boxes_;
    WebBrowser& browser_;
    ViewerDialogs& dialogs_;
    ImportAndSurvey& work_;
    MediaTransfer exportToMedia_;
    MediaTransfer importFromMedia_;
    DesktopNotifier desktopNotice_;
    RunningInstance instance_;
    bool startRefused_ = false;

    // What the window shows, restored at start and saved at exit; the controls draw it.
    ViewerState state_;
    std::array<int, 14> dayButtonYears_{};
    // Where the window was placed at start, kept for the position step and for the exit.
    ScreenPlace placed_;
    // The outer size the browser was last fitted to.
    QSize fittedOuter_;
    bool loadingFlag_ = false;

    ImportState importState_ = ImportState::Idle;
    bool surveyRunning_ = false;
    bool closePending_ = false;
    // Enter in the address box is going there, as 移動 does.
    bool goingFromAddressBox_ = false;
    bool unloaded_ = false;
    // The running import or survey, waited for before the window goes.
    QFuture<void> running_;
    // The rules' check after an import, waited for likewise.
    QFuture<void> ruleCheck_;

    // Controls; each keeps the design's name as its object name (in brackets).
    QPushButton* importButton_ = nullptr;            // Command1 "取込む" / "中止"
    QPushButton* previousDayButton_ = nullptr;       // Command2 "<"
    QPushButton* deleteButton_ = nullptr;            // Command3 "消去"
    QPushButton* surveyButton_ = nullptr;            // Command4 "調査"
    std::array<QPushButton*, 13> dayButtons_{};      // Command5 0..12
    std::array<QPushButton*, 24> hourButtons_{};     // Command6 0..23
    QPushButton* exportButton_ = nullptr;            // Command7 "書"
    QPushButton* mediaImportButton_ = nullptr;       // Command8 "読"
    QPushButton* nextDayButton_ = nullptr;           // Command9 ">"
    QPushButton* regionsToImportButton_ = nullptr;   // Command12 "取込地域"
    std::array<QPushButton*, 4> browserButtons_{};   // Command13 "<", ">", "HTML", "移動"
    QPushButton* currentHourButton_ = nullptr;       // Command14 "現在"
    QPushButton* settingsButton_ = nullptr;          // Command18 "設定"
    QPushButton* favouriteEditButton_ = nullptr;     // Command19 "変更" / "終了"
    std::array<QPushButton*, 4> siteButtons_{};      // Command20 "Home", "更新", "天気", "週天"
    std::array<QPushButton*, 5> favouriteButtons_{}; // Command24 "1" .. "5"
    QListWidget* regionList_ = nullptr;              // List2
    QListWidget* scratchList_ = nullptr;             // List3, hidden
    QListWidget* scratchDateList_ = nullptr;         // List4, hidden
    QLabel* regionNumberLabel_ = nullptr;            // Label1
    QLabel* regionNameLabel_ = nullptr;              // Label2
    QLabel* importBanner_ = nullptr;                 // Label3, shown during an import
    QLabel* dateLabel_ = nullptr;                    // Label4
    QLabel* importCaption_ = nullptr;                // Label5, over the address box during an import
    QLabel* weekdayLabel_ = nullptr;                 // Label6
    QTextEdit* addressBox_ = nullptr;                // Text1
    // Beside the address box, where the design has no control: opens the search window.
    QPushButton* searchButton_ = nullptr;            // CommandSearch
    QPointer<frmSearch> search_;
    // Beside the search button: opens the 今・次 window.
    QPushButton* nowNextButton_ = nullptr;           // CommandNowNext
    QPointer<NowNextWindow> nowNext_;
    // What is on air, marked on the page and followed by the 今・次 window, minute by minute.
    OnAirMarker* onAir_ = nullptr;
    std::optional<SearchHit> waitingHit_;
    QPointer<QWidget> waitingHitFrom_;
    // After the search button: opens the 通知 window; its caption counts the hits not seen yet.
    QPushButton* noticeButton_ = nullptr;            // CommandNotice "通知" / "通知 (3)"
    QPointer<frmNotices> notices_;
    // The program folder, where the notice list lives: a command-line import's hits show at once.
    QFileSystemWatcher* folderWatch_ = nullptr;

    std::unique_ptr<ImportBanner> banner_;
    std::unique_ptr<FavouriteButtons> favourites_;
    std::unique_ptr<StoreTransfer> transfer_;
    std::unique_ptr<ReminderClock> reminders_;
    // The entries of a programme in the browser's menu of a stored page.
    std::unique_ptr<ProgrammeMenu> programmeMenu_;
    // The controls of busy mode, in the order they are disabled and enabled again.
    std::vector<QWidget*> busyControls_;
};

}  // namespace sorenta
