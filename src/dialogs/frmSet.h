#pragma once

#include "model/SettingsFile.h"
#include "qtkit/ScreenPlace.h"

#include <QDialog>
#include <QPoint>
#include <array>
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

    // Set while the boxes are being filled from the file; their handlers do nothing then.
    bool IsLoading() const { return loading_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct OptionBox;
    // Each box with its key, in the order check1 .. check8, the order they are read and written in.
    std::array<OptionBox, 7> OptionBoxes() const;
    void Load();
    void SkipBeforeYesterdayToggled(bool checked);
    void CompressTransferToggled();
    void CloseClicked();
    bool SiteAddressesAccepted();
    void OfferToMoveAlong();
    void FitOuterSize();

    // The controls; each keeps the design's name as its object name (in brackets). The boxes come
    // in the order of their keys check1 .. check8 (there is no check7).
    QCheckBox* skipBeforeYesterdayBox_ = nullptr;  // Check1
    QCheckBox* desktopShortcutBox_ = nullptr;      // Check2, hidden
    QCheckBox* keepStoredDaysBox_ = nullptr;       // Check3
    QCheckBox* importAtPcStartBox_ = nullptr;      // Check4, hidden
    QCheckBox* deleteOldAtStartBox_ = nullptr;     // Check5
    QCheckBox* compressTransferBox_ = nullptr;     // Check6
    QCheckBox* iepgAddressBox_ = nullptr;          // Check8
    QPushButton* closeButton_ = nullptr;           // Command1 "終了"
    // Below the boxes: the listings site and the weather site (section "Site").
    QLabel* listingsSiteLabel_ = nullptr;          // Label1
    QLineEdit* listingsSiteField_ = nullptr;       // Text1
    QLabel* weatherSiteLabel_ = nullptr;           // Label2
    QLineEdit* weatherSiteField_ = nullptr;        // Text2

    SettingsFile settings_;
    std::function<bool()> archiverAvailable_;
    MessageBoxes& boxes_;
    bool loading_ = false;
    // Where the dialog was placed: saved unchanged when it was not moved, so opening and closing
    // never drifts the stored position by rounding.
    ScreenPlace placed_;
};

}  // namespace sorenta
