#pragma once

#include "model/SettingsFile.h"
#include "qtkit/ScreenPlace.h"

#include <QDialog>
#include <QPoint>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace sorenta {

class MessageBoxes;

// The settings dialog: the options of section "Past" as check boxes and the two site addresses of
// section "Site", saved only by "終了".
// Its own position is kept in section "Set".
class frmSet final : public QDialog {
    Q_OBJECT

public:
    // archiverAvailable tells whether the LZH archiver can be used; it is asked whenever the user
    // changes "読み書きデータを圧縮する".
    frmSet(const SettingsFile& settings, std::function<bool()> archiverAvailable, MessageBoxes& boxes,
           QWidget* parent = nullptr);

    // The boxes in the order of their keys check1 .. check8 (there is no check7).
    QCheckBox* Check1 = nullptr;
    QCheckBox* Check2 = nullptr;
    QCheckBox* Check3 = nullptr;
    QCheckBox* Check4 = nullptr;
    QCheckBox* Check5 = nullptr;
    QCheckBox* Check6 = nullptr;
    QCheckBox* Check8 = nullptr;
    QPushButton* Command1 = nullptr;
    // Below the boxes: the listings site and the weather site (section "Site").
    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Text2 = nullptr;

    // Set while the boxes are being filled from the file; their handlers do nothing then.
    bool IsLoading() const { return loading_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Load();
    void Check1Changed(bool checked);
    void Check6Changed();
    void Command1Clicked();
    bool SiteAddressesAccepted();
    void FitOuterSize();

    SettingsFile settings_;
    std::function<bool()> archiverAvailable_;
    MessageBoxes& boxes_;
    bool loading_ = false;
    // Where the dialog was placed: saved unchanged when it was not moved, so opening and closing
    // never drifts the stored position by rounding.
    ScreenPlace placed_;
};

}  // namespace sorenta
