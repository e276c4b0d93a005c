#pragma once

#include "model/Region.h"
#include "model/SettingsFile.h"
#include "store/StoreSearch.h"

#include <QDialog>
#include <QFuture>
#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace sorenta {

// The search of the stored listings: a text, the chosen region or all regions, and the hits as they
// are found (the search runs on a worker; a new search stops the running one). Choosing a hit (double
// click or Enter) hands it to the owner, which shows it. Esc closes the window. The text and the
// region choice are kept in the settings file.
class frmSearch final : public QDialog {
    Q_OBJECT

public:
    // The hit and the text searched for.
    using ShowHit = std::function<void(const SearchHit& hit, const std::string& text)>;

    frmSearch(std::filesystem::path programFolder, SettingsFile settings, std::function<RegionIndex()> chosenRegion,
              ShowHit showHit, QWidget* parent = nullptr);
    ~frmSearch() override;

    // The hits shown at most; a search that finds more stops there.
    static constexpr int kMaxHits = 3000;

    QLineEdit* Text1 = nullptr;                 // the text to search for
    QPushButton* Command1 = nullptr;            // "検索"
    std::array<QRadioButton*, 2> Option1{};     // 0 "選択中の地域", 1 "全地域"
    QTreeWidget* List1 = nullptr;               // the hits: date, hour, region, cell text
    QLabel* Label1 = nullptr;                   // what the search is doing or found

    // Starts a search for the text and region choice shown (also Enter in the text field).
    void StartSearch();
    bool IsSearching() const;

protected:
    void done(int result) override;

private:
    struct Run;

    void StopSearch();
    void AddHits(const std::shared_ptr<Run>& run, std::vector<SearchHit> hits);
    void Finish(const std::shared_ptr<Run>& run, StoreSearchSummary summary);
    void ChooseHit();
    void SaveChoices();

    std::filesystem::path programFolder_;
    SettingsFile settings_;
    std::function<RegionIndex()> chosenRegion_;
    ShowHit showHit_;
    std::shared_ptr<Run> run_;
    QFuture<void> worker_;
    std::vector<SearchHit> hits_;
    std::string searchedText_;
};

}  // namespace sorenta
