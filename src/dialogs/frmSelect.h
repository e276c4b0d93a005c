#pragma once

#include "model/Region.h"
#include "model/SettingsFile.h"

#include <QDialog>
#include <array>
#include <string>

class QLabel;
class QListWidget;
class QPushButton;

namespace sorenta {

// The choice of the regions that an import run covers besides the chosen one: one tick per region,
// saved to section "Ken" only by "設定保存後入力終了".
class frmSelect final : public QDialog {
    Q_OBJECT

public:
    explicit frmSelect(const SettingsFile& settings, QWidget* parent = nullptr);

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
    void SaveClicked();
    void FitToOuterSize();

    // The controls; each keeps the design's name as its object name (in brackets).
    QPushButton* saveButton_ = nullptr;       // Command3 "設定保存後入力終了"
    QPushButton* tickAllButton_ = nullptr;    // Command1 "全て選択"
    QPushButton* untickAllButton_ = nullptr;  // Command2 "全て解除"
    QListWidget* regionList_ = nullptr;       // List1: entry i is region i + 1
    // Above the list, where the design has nothing: what the ticks choose.
    QLabel* note_ = nullptr;
    // How far the note pushes the list down, in pixels.
    int noteRoom_ = 0;

    SettingsFile settings_;
    std::array<RegionRow, kRegionCount> regions_;
    // Whether the design height has been fitted to the window's frame (once, on the first showing).
    bool heightFitted_ = false;
};

}  // namespace sorenta
