#pragma once

#include "model/Region.h"
#include "model/SettingsFile.h"
#include "store/StoreSearch.h"

#include <QDialog>
#include <QString>
#include <QThreadPool>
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
// are found. The search runs on a worker; a new search or closing the window stops the running one
// without waiting for it. Choosing a hit (double click or Enter) hands it to the owner, which shows it
// or says why it waits. Esc closes the window. The text and the region choice are kept in the settings
// file. 「この条件で通知」 keeps the text (and the region, when the search is of the chosen one) as a
// keyword rule. Its controls are named queryEdit, searchButton, chosenRegionOption, allRegionsOption,
// hitList, statusLabel and noticeRuleButton.
class frmSearch final : public QDialog {
    Q_OBJECT

public:
    // Shows the hit with the text searched for; empty when shown, else why it waits.
    using ShowHit = std::function<QString(const SearchHit& hit, const std::string& text)>;

    frmSearch(std::filesystem::path programFolder, SettingsFile settings, std::function<RegionIndex()> chosenRegion,
              ShowHit showHit, QWidget* parent = nullptr);
    ~frmSearch() override;

    // The hits shown at most; a search that finds more stops there.
    static constexpr int kMaxHits = 3000;

    // Starts a search for the text and region choice shown (also Enter in the text field).
    void StartSearch();
    // Puts the text in the text field and searches for it.
    void SearchFor(const QString& text);
    bool IsSearching() const;

signals:
    // 「この条件で通知」 added a keyword rule.
    void ruleAdded();

protected:
    void done(int result) override;

private:
    struct Run;

    void StopSearch();
    void AddHits(const std::shared_ptr<Run>& run, std::vector<SearchHit> hits);
    // Finds the programmes of the hits from `first` on, off the window's thread, and shows each one's
    // start and channel in its row.
    void FindProgrammes(const std::shared_ptr<Run>& run, std::size_t first, std::vector<SearchHit> hits);
    void ShowProgrammes(const std::shared_ptr<Run>& run, const std::vector<std::pair<std::size_t, QString>>& lines);
    void Finish(const std::shared_ptr<Run>& run, StoreSearchSummary summary);
    void Fail(const std::shared_ptr<Run>& run, const std::string& error);
    void ChooseHit();
    void SaveChoices();
    void AddNoticeRule();

    std::filesystem::path programFolder_;
    SettingsFile settings_;
    std::function<RegionIndex()> chosenRegion_;
    ShowHit showHit_;
    QLineEdit* queryEdit_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QPushButton* noticeRuleButton_ = nullptr;
    QRadioButton* chosenRegionOption_ = nullptr;
    QRadioButton* allRegionsOption_ = nullptr;
    QTreeWidget* hitList_ = nullptr;   // date, hour, region, cell text, the programme's start and channel
    QLabel* statusLabel_ = nullptr;    // what the search is doing or found
    std::shared_ptr<Run> run_;
    std::vector<SearchHit> hits_;
    std::string searchedText_;
    // One worker reads the hits' pages for their programmes, in turn, beside the search.
    QThreadPool programmeReader_;
};

}  // namespace sorenta
