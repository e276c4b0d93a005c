#include "dialogs/frmSelect.h"

#include "dialogs/DialogGeometry.h"
#include "model/SettingsKeys.h"
#include "qtkit/JapaneseUiFont.h"
#include "qtkit/Twips.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QEvent>
#include <QTimer>
#include <algorithm>

namespace sorenta {

namespace {

constexpr int kOuterWidth = 2200;
constexpr int kDesignOuterHeight = 4560;
// The list is the dialog's width less 300 and its height less 1550 (outer sizes, in twips).
constexpr int kListWidthLess = 300;
constexpr int kListHeightLess = 1550;

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                        int height)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    PlaceInTwips(button, left, top, width, height);
    return button;
}

}  // namespace

frmSelect::frmSelect(const SettingsFile& settings, QWidget* parent) : QDialog(parent), settings_(settings)
{
    setObjectName(QStringLiteral("frmSelect"));
    setWindowTitle(QStringLiteral("取込み地域"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(JapaneseUiFont(9));

    saveButton_ = MakeButton(this, "Command3", QStringLiteral("設定保存後入力終了"), 120, 120, 1815, 375);
    tickAllButton_ = MakeButton(this, "Command1", QStringLiteral("全て選択"), 120, 600, 855, 375);
    untickAllButton_ = MakeButton(this, "Command2", QStringLiteral("全て解除"), 1080, 600, 855, 375);
    regionList_ = new QListWidget(this);
    regionList_->setObjectName(QStringLiteral("List1"));
    regionList_->setSelectionMode(QAbstractItemView::SingleSelection);
    PlaceInTwips(regionList_, 120, 1080, kOuterWidth - kListWidthLess, kDesignOuterHeight - kListHeightLess);
    // What this list chooses, which is not the region the main window shows.
    note_ = new QLabel(QStringLiteral("印を付けた地域を取り込みます。表示する地域は主画面左上の一覧で選びます。"), this);
    note_->setObjectName(QStringLiteral("note"));
    note_->setWordWrap(true);
    const int noteWidth = TwipsToPixels(kOuterWidth - kListWidthLess);
    note_->setGeometry(TwipsToPixels(120), TwipsToPixels(1035), noteWidth, note_->heightForWidth(noteWidth));
    // The list moves down by the note's room and keeps its design rule for the rest.
    noteRoom_ = note_->geometry().bottom() + 1 + TwipsToPixels(60) - TwipsToPixels(1080);
    regionList_->setGeometry(regionList_->x(), regionList_->y() + noteRoom_, regionList_->width(),
                             std::max(0, regionList_->height() - noteRoom_));

    setTabOrder(saveButton_, tickAllButton_);
    setTabOrder(tickAllButton_, untickAllButton_);
    setTabOrder(untickAllButton_, regionList_);

    connect(tickAllButton_, &QPushButton::clicked, this, [this] { SetAllTicks(true); });
    connect(untickAllButton_, &QPushButton::clicked, this, [this] { SetAllTicks(false); });
    connect(saveButton_, &QPushButton::clicked, this, &frmSelect::SaveClicked);

    const QSize client = ClientSizeForOuterTwips(this, kOuterWidth, kDesignOuterHeight);
    setMinimumSize(client.width(), 0);
    setMaximumWidth(client.width());
    resize(client);
    Load();
}

void frmSelect::Load()
{
    move(0, 0);
    for (std::size_t i = 0; i < regions_.size(); ++i) {
        const Region& region = RegionAt(static_cast<RegionIndex>(i + 1));
        regions_[i] = {std::string(region.DisplayName), std::string(region.SiteCode)};
    }
    regionList_->clear();
    for (const RegionRow& row : regions_) {
        auto* item = new QListWidgetItem(QString::fromStdString(row.displayName), regionList_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    for (int i = kRegionCount - 1; i >= 0; --i) {
        const bool ticked = ReadRegionTicked(settings_, static_cast<RegionIndex>(i + 1));
        regionList_->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void frmSelect::SetAllTicks(bool ticked)
{
    for (int i = regionList_->count() - 1; i >= 0; --i)
        regionList_->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void frmSelect::SaveClicked()
{
    for (int i = 0; i < kRegionCount; ++i) {
        const bool ticked = regionList_->item(i)->checkState() == Qt::Checked;
        WriteRegionMarked(settings_, static_cast<RegionIndex>(i + 1), ticked);
    }
    accept();
}

void frmSelect::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The frame is known only once the window system has decorated the window.
    FitToOuterSize();
    QTimer::singleShot(0, this, &frmSelect::FitToOuterSize);
}

bool frmSelect::event(QEvent* event)
{
    // The window manager decorates the window after it is mapped and then moves or activates it;
    // the frame's size is known from then on.
    if (event->type() == QEvent::Move || event->type() == QEvent::WindowActivate)
        FitToOuterSize();
    return QDialog::event(event);
}

void frmSelect::FitToOuterSize()
{
    // The outer width stays 2200 whatever the frame (unless the title needs more); the height stays
    // the user's.
    QSize client = ClientSizeForOuterTwips(this, kOuterWidth, kDesignOuterHeight);
    client.setWidth(std::max(client.width(), ClientWidthForTitle(this)));
    if (minimumWidth() != client.width() || maximumWidth() != client.width()) {
        setMinimumSize(client.width(), 0);
        setMaximumWidth(client.width());
    }
    if (!heightFitted_ && !FrameExtra(this).isEmpty()) {
        heightFitted_ = true;
        resize(client);
    }
}

void frmSelect::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const QSize extra = FrameExtra(this);
    const int outerWidth = width() + extra.width();
    const int outerHeight = height() + extra.height();
    // The note takes the lines it needs at the width the title leaves; the list starts below it.
    const int width = std::max(0, outerWidth - TwipsToPixels(kListWidthLess));
    note_->resize(width, note_->heightForWidth(width));
    noteRoom_ = note_->geometry().bottom() + 1 + TwipsToPixels(60) - TwipsToPixels(1080);
    regionList_->setGeometry(regionList_->x(), TwipsToPixels(1080) + noteRoom_, width,
                             std::max(0, outerHeight - TwipsToPixels(kListHeightLess) - noteRoom_));
}

}  // namespace sorenta
