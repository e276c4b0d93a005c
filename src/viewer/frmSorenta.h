#pragma once

#include "model/Clock.h"
#include "model/Date.h"
#include "model/Region.h"
#include "model/SettingsFile.h"
#include "model/ViewerState.h"
#include "qtkit/MessageBoxes.h"
#include "qtkit/RunningInstance.h"
#include "qtkit/ScreenPlace.h"
#include "store/MediaExport.h"
#include "store/MediaImport.h"
#include "store/MediaTransferUi.h"
#include "store/StoreSearch.h"
#include "viewer/ImportAndSurvey.h"
#include "viewer/ViewerDialogs.h"
#include "viewer/WebBrowser.h"

#include <QFuture>
#include <QWidget>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QTextEdit;
class QPushButton;

namespace sorenta {

class frmSearch;

// The export to or the import from removable media, run with the window as its UI.
using MediaTransfer = std::function<MediaTransferOutcome(const std::filesystem::path& programFolder,
                                                         const SettingsFile& settings, RememberedFolders& folders,
                                                         MediaTransferUi& ui)>;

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
};

// The program's one lasting window: the stored listings by day and hour, the browser toolbar,
// favourites, and the buttons of the import, the survey and the store transfer.
class frmSorenta final : public QWidget, private MediaTransferUi {
    Q_OBJECT

public:
    explicit frmSorenta(ViewerContext context, QWidget* parent = nullptr);
    ~frmSorenta() override;

    // Reads the saved state before the window is shown. False when another instance already runs:
    // the program then ends, and the settings file has been neither read nor written.
    bool Load();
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
    // A hit of the search window: its page and hour, through the day and hour navigation, with the
    // text highlighted.
    void ShowSearchHit(const SearchHit& hit, const std::string& text);

    const ViewerState& State() const { return state_; }
    RegionIndex ChosenRegion() const { return state_.ChosenRegion(); }
    Date ShownDate() const { return state_.ShownDate(); }
    int ShownHour() const { return state_.ShownHour(); }
    const std::string& ShownPageName() const { return state_.ShownPageName(); }
    const sorenta::RememberedFolders& RememberedFolders() const { return state_.Folders(); }
    std::array<std::string, kFavouriteCount> FavouriteAddresses() const;
    bool WorkRunning() const { return importState_ != ImportState::Idle || surveyRunning_ || transferDepth_ > 0; }

signals:
    // The import run has ended and the window is idle again.
    void importRunEnded();
    void surveyEnded();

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
    void DeleteOldPagesAtStart();
    void ApplyResizeRule();
    // The browser, the address box and the progress label follow the window's outer size; false
    // (nothing done) below the smallest size the rule serves.
    bool FitBrowserToWindow();
    void Unload();

    void DayButtonClicked(int index);
    void HourButtonClicked(int index);
    void PreviousDayClicked();
    void NextDayClicked();
    void ImportButtonClicked();
    void FinishImport(const std::string& failureMessage);
    // How far the run has come, in the banner and the window title.
    void ShowImportProgress(const ImportProgress& progress);
    void SurveyButtonClicked();
    void FinishSurvey(const ImportAndSurvey::SurveyOutcome& outcome);
    void BrowserButtonClicked(int index);
    void SiteButtonClicked(int index);
    void EditToggleClicked();
    void FavouriteButtonClicked(int index);
    void NavigateToAddressBox();
    void TransferClicked(const MediaTransfer& transfer);
    // The window as the store transfer's UI: the folder picker, messages, work off the UI thread.
    std::string ChooseFolder(const std::string& prompt, const std::string& startFolder) override;
    void ShowMessage(const std::string& text) override;
    void RunWork(const std::function<void()>& work) override;
    void StoreChanged() override;
    void AfterWorkEnded();
    void SearchClicked();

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
    RunningInstance instance_;

    // What the window shows, restored at start and saved at exit; the controls draw it.
    ViewerState state_;
    std::array<int, 14> dayButtonYears_{};
    // Where the window was placed at start, kept for the position step and for the exit.
    ScreenPlace placed_;
    // The outer size the browser was last fitted to.
    QSize fittedOuter_;
    bool loadingFlag_ = false;

    ImportState importState_ = ImportState::Idle;
    // The last progress of the running (or last) import.
    ImportProgress progress_;
    bool surveyRunning_ = false;
    int transferDepth_ = 0;
    bool closePending_ = false;
    bool unloaded_ = false;
    // The running import or survey, waited for before the window goes.
    QFuture<void> running_;

    // Controls.
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    std::array<QPushButton*, 13> Command5{};
    std::array<QPushButton*, 24> Command6{};
    QPushButton* Command7 = nullptr;
    QPushButton* Command8 = nullptr;
    QPushButton* Command9 = nullptr;
    QPushButton* Command12 = nullptr;
    std::array<QPushButton*, 4> Command13{};
    QPushButton* Command14 = nullptr;
    QPushButton* Command18 = nullptr;
    QPushButton* Command19 = nullptr;
    std::array<QPushButton*, 4> Command20{};
    std::array<QPushButton*, 5> Command24{};
    QListWidget* List2 = nullptr;
    QListWidget* List3 = nullptr;
    QListWidget* List4 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QTextEdit* Text1 = nullptr;
    // Beside the address box, where the design has no control: opens the search window.
    QPushButton* CommandSearch = nullptr;
    frmSearch* search_ = nullptr;
    // The controls of busy mode, in the order they are disabled and enabled again.
    std::vector<QWidget*> busyControls_;
};

}  // namespace sorenta
