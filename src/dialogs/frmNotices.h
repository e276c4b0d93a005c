#pragma once

#include "model/SettingsFile.h"
#include "qtkit/ScreenPlace.h"
#include "rules/NoticeList.h"
#include "rules/RuleBook.h"

#include <QDialog>
#include <QString>
#include <array>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace sorenta {

// The 通知 window: the programmes that the keyword rules found (newest first, those not seen yet
// marked 新), and the rules themselves with a form to add, change and delete them. Opening the window
// counts every hit listed as seen, choosing one shows its stored page at its hour through the owner.
// Esc closes it; its place and size are kept in the settings file. Controls: hitList, showHitButton,
// reminderButton, hitStatusLabel, ruleList, addRuleButton, changeRuleButton, removeRuleButton,
// ruleTextEdit, ruleRegionList, ruleChannelEdit, ruleDay1 (日) .. ruleDay7 (土), ruleTimeEdit and
// ruleStatusLabel.
class frmNotices final : public QDialog {
    Q_OBJECT

public:
    // Shows the hit; empty when shown, else why it waits.
    using ShowHit = std::function<QString(const ListedHit& hit)>;

    frmNotices(std::filesystem::path programFolder, SettingsFile settings, ShowHit showHit, QWidget* parent = nullptr);
    ~frmNotices() override;

    // Shows the window with the hits and rules read anew; the hits not seen until now keep their mark
    // while it stays open, and count as seen from now on.
    void Open();
    // Reads the hits and the rules again: new hits of an import, a rule added elsewhere.
    void Refresh();

    // A reminder of a listed hit (「N分前に通知」, the caption given): the button shows once the owner
    // gives it. The text returned says what was done.
    using RemindHit = std::function<QString(const ListedHit& hit)>;
    void SetReminder(const QString& caption, RemindHit remind);

signals:
    // Hits were marked seen: whoever counts the unseen ones reads the list again.
    void seenChanged();

protected:
    void done(int result) override;

private:
    void BuildControls();
    void FillHits();
    void FillRules();
    const ListedHit* CurrentHit() const;
    void ChooseHit();
    void RemindCurrentHit();
    void RuleChosen();
    // The rule of the form; nothing, and the reason in the rule status, when the form holds none.
    std::optional<KeywordRule> FormRule();
    void AddRule();
    void ChangeRule();
    void RemoveRule();
    void SaveGeometry();

    std::filesystem::path programFolder_;
    SettingsFile settings_;
    ShowHit showHit_;
    RemindHit remind_;
    ScreenPlace placed_;
    bool placedOnce_ = false;

    std::vector<ListedHit> hits_;        // newest first, as listed
    std::set<std::string> newHere_;      // unseen when the window was opened: still marked
    std::vector<StoredRule> rules_;

    QTreeWidget* hitList_ = nullptr;     // mark, date, time, channel, title, region, rule
    QPushButton* showHitButton_ = nullptr;
    QPushButton* reminderButton_ = nullptr;
    QLabel* hitStatusLabel_ = nullptr;
    QListWidget* ruleList_ = nullptr;
    QPushButton* addRuleButton_ = nullptr;
    QPushButton* changeRuleButton_ = nullptr;
    QPushButton* removeRuleButton_ = nullptr;
    QLineEdit* ruleTextEdit_ = nullptr;
    QListWidget* ruleRegionList_ = nullptr;  // a check box a region
    QLineEdit* ruleChannelEdit_ = nullptr;
    std::array<QCheckBox*, 7> ruleDays_{};   // Sunday = 0 .. Saturday = 6
    QLineEdit* ruleTimeEdit_ = nullptr;
    QLabel* ruleStatusLabel_ = nullptr;
};

}  // namespace sorenta
