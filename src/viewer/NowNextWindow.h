#pragma once

#include "model/Clock.h"
#include "model/Region.h"
#include "model/SettingsFile.h"
#include "programmes/Programme.h"

#include <QDialog>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace sorenta {

// The 今・次 window: for each channel of the chosen region the programme on air now (its times, title
// and how far it has run) and the one after it; on a second page the programmes of the stored days
// from today on that open or close a series (新, 初, 終), by date and time. Choosing a programme
// (double click or Enter) shows the stored page at its hour. The store is read on a worker, so the
// window never waits; it follows the clock and the chosen region, and says when the day on air is
// not stored, with 取込む as the way on. Esc closes it; its place and size are kept in the settings
// file. Its controls are named nowNextPages, nowNextList, seriesList, statusLabel and importButton.
class NowNextWindow final : public QDialog {
    Q_OBJECT

public:
    // Shows the programme's stored page at its hour: empty when shown, else why not.
    using ShowProgramme = std::function<QString(const Programme& programme)>;

    NowNextWindow(std::filesystem::path programFolder, SettingsFile settings, const Clock& clock,
                  std::function<RegionIndex()> chosenRegion, ShowProgramme showProgramme,
                  std::function<void()> startImport, QWidget* parent = nullptr);
    ~NowNextWindow() override;

    // The store or the chosen region may have changed: read again, at once when shown, else when
    // next shown.
    void StoreChanged();
    // A minute has passed: the rows move on; a new broadcast day reads the store again.
    void FollowClock();
    bool IsReading() const { return reading_; }
    // The place and size, into the settings file.
    void SavePlace();

    // The most series programmes listed.
    static constexpr std::size_t kMaxSeriesProgrammes = 2000;

signals:
    // The lists show what was read last.
    void shown();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct Read {
        RegionIndex region = 0;
        Date day;
        bool dayStored = false;
        std::vector<Programme> around;  // the days before and after the day on air too
        std::vector<Programme> series;  // by start
    };

    void StartReading();
    void TakeRead(Read read);
    void ShowRows();
    void ShowNowNext(const DateTime& now);
    void ShowSeries();
    void Choose(const QTreeWidgetItem* item);
    void RestorePlace();

    std::filesystem::path programFolder_;
    SettingsFile settings_;
    const Clock& clock_;
    std::function<RegionIndex()> chosenRegion_;
    ShowProgramme showProgramme_;
    std::function<void()> startImport_;

    QTabWidget* pages_ = nullptr;
    QTreeWidget* nowNextList_ = nullptr;  // channel, 今/次, times, progress, title
    QTreeWidget* seriesList_ = nullptr;   // date, time, channel, marks, title
    QLabel* statusLabel_ = nullptr;
    QPushButton* importButton_ = nullptr;

    bool reading_ = false;
    bool readAgain_ = false;
    std::optional<Read> read_;
    // The programmes the items of nowNextList_ stand for (their Qt::UserRole); those of seriesList_
    // stand for read_->series.
    std::vector<Programme> nowNextListed_;
    // The read each task makes, so a late one of an earlier region is not shown.
    unsigned generation_ = 0;
};

}  // namespace sorenta
