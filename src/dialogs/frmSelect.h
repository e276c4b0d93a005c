#pragma once

#include "model/Region.h"
#include "model/SettingsFile.h"

#include <QDialog>
#include <array>
#include <string>

class QListWidget;
class QPushButton;

namespace sorenta {

// The choice of the regions that an import run covers besides the chosen one: one tick per region,
// saved to section "Ken" only by "設定保存後入力終了".
class frmSelect final : public QDialog {
    Q_OBJECT

public:
    explicit frmSelect(const SettingsFile& settings, QWidget* parent = nullptr);

    QPushButton* Command3 = nullptr;  // "設定保存後入力終了"
    QPushButton* Command1 = nullptr;  // "全て選択"
    QPushButton* Command2 = nullptr;  // "全て解除"
    QListWidget* List1 = nullptr;     // entry i is region i + 1

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct RegionRow {
        std::string displayName;
        std::string siteCode;
    };

    void Load();
    void SetAllTicks(bool ticked);
    void Command3Clicked();
    void FitToOuterSize();

    SettingsFile settings_;
    std::array<RegionRow, kRegionCount> regions_;
    // Whether the design height has been fitted to the window's frame (once, on the first showing).
    bool heightFitted_ = false;
};

}  // namespace sorenta
