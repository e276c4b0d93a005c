#include "dialogs/frmSet.h"

#include "dialogs/DialogGeometry.h"
#include "model/SettingsKeys.h"
#include "model/SiteAddress.h"
#include "qtkit/MessageBoxes.h"
#include "qtkit/JapaneseUiFont.h"
#include "qtkit/ScreenPlace.h"
#include "qtkit/Twips.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <array>
#include <string>

namespace sorenta {

namespace {

constexpr int kOuterWidth = 4020;
constexpr int kOuterHeight = 2070;
// The client area keeps at least this margin beyond the visible controls.
constexpr int kControlMargin = 60;


QCheckBox* MakeBox(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                   int height)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    PlaceInTwips(box, left, top, width, height);
    FitCaption(box);
    return box;
}

QLineEdit* MakeAddressField(QWidget* parent, QLabel*& label, const char* labelName, const char* name,
                            const QString& caption, int top)
{
    label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(labelName));
    PlaceInTwips(label, 120, top + 15, 1095, 255);
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    // The settings file gives back at most 255 bytes of a value.
    field->setMaxLength(255);
    PlaceInTwips(field, 1230, top, 2625, 285);
    label->setBuddy(field);
    return field;
}

std::string FieldText(const QLineEdit* field) { return field->text().trimmed().toStdString(); }

}  // namespace

// A box shows what the key's reader makes of the value ("check6" counts when non-zero, the others only
// when exactly 1), so a hand-edited value is shown, and saved, as the program acts on it.
struct frmSet::OptionBox {
    QCheckBox* box;
    SettingKey key;
};

std::array<frmSet::OptionBox, 7> frmSet::OptionBoxes() const
{
    return {{{skipBeforeYesterdayBox_, SettingKey::SkipBeforeYesterday},
             {desktopShortcutBox_, SettingKey::DesktopShortcut},
             {keepStoredDaysBox_, SettingKey::KeepStoredDays},
             {importAtPcStartBox_, SettingKey::ImportAtPcStart},
             {deleteOldAtStartBox_, SettingKey::DeleteOldAtStart},
             {compressTransferBox_, SettingKey::CompressTransfer},
             {iepgAddressBox_, SettingKey::IepgAddress}}};
}

frmSet::frmSet(const SettingsFile& settings, std::function<bool()> archiverAvailable, MessageBoxes& boxes,
               QWidget* parent)
    : QDialog(parent), settings_(settings), archiverAvailable_(std::move(archiverAvailable)), boxes_(boxes)
{
    setObjectName(QStringLiteral("frmSet"));
    setWindowTitle(QStringLiteral("設定"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(JapaneseUiFont(9));

    skipBeforeYesterdayBox_ = MakeBox(this, "Check1", QStringLiteral("一昨日(おととい)以前は取込まない"), 120, 120, 3135, 180);
    deleteOldAtStartBox_ = MakeBox(this, "Check5", QStringLiteral("起動時に一昨日(おととい)以前を削除する"), 360, 480, 3495, 255);
    keepStoredDaysBox_ = MakeBox(this, "Check3", QStringLiteral("既存データは取込まない"), 120, 960, 2295, 255);
    compressTransferBox_ = MakeBox(this, "Check6", QStringLiteral("読み書きデータを圧縮する"), 120, 1320, 2415, 255);
    iepgAddressBox_ = MakeBox(this, "Check8", QStringLiteral("iEPGで取込む"), 120, 1680, 1455, 255);
    desktopShortcutBox_ = MakeBox(this, "Check2", QStringLiteral("デスクシップにショートカットを作成する"), 120, 3240, 3255, 255);
    importAtPcStartBox_ = MakeBox(this, "Check4", QStringLiteral("PC起動時に取込む"), 120, 3600, 1815, 255);
    desktopShortcutBox_->hide();
    importAtPcStartBox_->hide();
    deleteOldAtStartBox_->setEnabled(false);

    closeButton_ = new QPushButton(QStringLiteral("終了"), this);
    closeButton_->setObjectName(QStringLiteral("Command1"));
    closeButton_->setAutoDefault(false);
    PlaceInTwips(closeButton_, 2880, 1560, 975, 375);

    listingsSiteField_ = MakeAddressField(this, listingsSiteLabel_, "Label1", "Text1", QStringLiteral("番組表サイト"), 2040);
    weatherSiteField_ = MakeAddressField(this, weatherSiteLabel_, "Label2", "Text2", QStringLiteral("天気サイト"), 2400);

    setTabOrder(skipBeforeYesterdayBox_, deleteOldAtStartBox_);
    setTabOrder(deleteOldAtStartBox_, keepStoredDaysBox_);
    setTabOrder(keepStoredDaysBox_, compressTransferBox_);
    setTabOrder(compressTransferBox_, iepgAddressBox_);
    setTabOrder(iepgAddressBox_, listingsSiteField_);
    setTabOrder(listingsSiteField_, weatherSiteField_);
    setTabOrder(weatherSiteField_, closeButton_);

    connect(skipBeforeYesterdayBox_, &QCheckBox::toggled, this, &frmSet::SkipBeforeYesterdayToggled);
    connect(compressTransferBox_, &QCheckBox::toggled, this, &frmSet::CompressTransferToggled);
    connect(closeButton_, &QPushButton::clicked, this, &frmSet::CloseClicked);

    FitOuterSize();
    Load();
}

void frmSet::Load()
{
    loading_ = true;

    // A position that no screen shows would hide a modal dialog; such a one opens at the default.
    placed_ = PlaceOnSomeScreen(QPoint(ReadSettingNumber(settings_, SettingKey::SettingsDialogLeft),
                                       ReadSettingNumber(settings_, SettingKey::SettingsDialogTop)),
                                QPoint(Directive(SettingKey::SettingsDialogLeft).defaultNumber,
                                       Directive(SettingKey::SettingsDialogTop).defaultNumber),
                                size());
    move(placed_.pixels);

    for (const OptionBox& option : OptionBoxes())
        option.box->setChecked(ReadSettingTruth(settings_, option.key));
    listingsSiteField_->setText(QString::fromStdString(ReadSettingText(settings_, SettingKey::ListingsSite)));
    weatherSiteField_->setText(QString::fromStdString(ReadSettingText(settings_, SettingKey::WeatherSite)));
    // deleteOldAtStartBox_ keeps its value even while disabled.
    deleteOldAtStartBox_->setEnabled(skipBeforeYesterdayBox_->isChecked());

    loading_ = false;
}

void frmSet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The frame is known only once the window system has decorated the window.
    FitOuterSize();
    QTimer::singleShot(0, this, &frmSet::FitOuterSize);
}

bool frmSet::event(QEvent* event)
{
    // The window manager decorates the window after it is mapped and then moves or activates it;
    // the frame's size is known from then on.
    if (event->type() == QEvent::Move || event->type() == QEvent::WindowActivate)
        FitOuterSize();
    return QDialog::event(event);
}

void frmSet::FitOuterSize()
{
    // The outer size, unless the frame or the font leaves too little room for the controls.
    const QSize client = ClientSizeForOuterTwips(this, kOuterWidth, kOuterHeight);
    const QSize around = ClientSizeAroundControls(this, kControlMargin);
    const QSize fitted(std::max({client.width(), around.width(), ClientWidthForTitle(this)}),
                       std::max(client.height(), around.height()));
    if (fitted != size())
        setFixedSize(fitted);
}

void frmSet::SkipBeforeYesterdayToggled(bool checked)
{
    if (loading_)
        return;
    deleteOldAtStartBox_->setEnabled(checked);
    if (!checked)
        deleteOldAtStartBox_->setChecked(false);
}

void frmSet::CompressTransferToggled()
{
    if (loading_)
        return;
    if (archiverAvailable_ && archiverAvailable_())
        return;
    boxes_.Inform(this, QStringLiteral("UNLHA32.DLLをインストールしてください。"));
    // Clearing the box here does not ask again.
    const QSignalBlocker blocker(compressTransferBox_);
    compressTransferBox_->setChecked(false);
}

// Refuses an address that the program could not fetch: the message names the field, which takes the
// focus, and nothing is saved.
bool frmSet::SiteAddressesAccepted()
{
    const std::pair<QLineEdit*, QString> fields[] = {{listingsSiteField_, QStringLiteral("番組表サイト")},
                                                     {weatherSiteField_, QStringLiteral("天気サイト")}};
    for (const auto& [field, name] : fields) {
        if (IsSiteAddress(FieldText(field)))
            continue;
        boxes_.Inform(this, name + QStringLiteral("のアドレスが正しくありません。\r\n"
                                                  "http:// または https:// で始まるアドレスを入力してください。"));
        field->setFocus();
        field->selectAll();
        return false;
    }
    return true;
}

// A new listings site leaves the weather site and the default favourite 5 behind on the old one (the
// bundled sample site then keeps running for them alone): the user is asked whether they move along.
// Favourite 5 is written either way, so the window can tell a move from its default following the
// listings site.
void frmSet::OfferToMoveAlong()
{
    const std::string before = ListingsSiteRoot(settings_);
    const std::string after = SiteRootWithoutTrailingSlashes(FieldText(listingsSiteField_));
    if (after == before)
        return;
    const SettingKey favouriteKey = FavouriteAddressKey(4);
    const std::string favourite = ReadSettingText(settings_, favouriteKey);
    const std::string defaultPath(Directive(favouriteKey).defaultText);
    const bool moveWeather = SiteRootWithoutTrailingSlashes(FieldText(weatherSiteField_)) == before;
    const bool moveFavourite = favourite == before + defaultPath;
    if (!moveWeather && !moveFavourite)
        return;
    const QString what = moveWeather && moveFavourite ? QStringLiteral("天気サイトとお気に入りの5")
                         : moveWeather                ? QStringLiteral("天気サイト")
                                                      : QStringLiteral("お気に入りの5");
    const bool yes = boxes_.AskYesNo(this, QStringLiteral("%1は前の番組表サイト (%2) のままです。\r\n"
                                                          "新しい番組表サイト (%3) に合わせて変更しますか?")
                                               .arg(what, QString::fromStdString(before), QString::fromStdString(after)));
    if (yes && moveWeather)
        weatherSiteField_->setText(QString::fromStdString(after));
    if (moveFavourite)
        WriteSetting(settings_, favouriteKey, yes ? after + defaultPath : favourite);
}

void frmSet::CloseClicked()
{
    if (!SiteAddressesAccepted())
        return;
    const QPoint twips = TwipsToSave(placed_, pos());
    WriteSetting(settings_, SettingKey::SettingsDialogLeft, twips.x());
    WriteSetting(settings_, SettingKey::SettingsDialogTop, twips.y());
    for (const OptionBox& option : OptionBoxes())
        WriteSettingTruth(settings_, option.key, option.box->isChecked());
    OfferToMoveAlong();
    WriteSetting(settings_, SettingKey::ListingsSite, FieldText(listingsSiteField_));
    WriteSetting(settings_, SettingKey::WeatherSite, FieldText(weatherSiteField_));
    accept();
}

}  // namespace sorenta
