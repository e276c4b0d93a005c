/*
 * Offers three ways to choose stored pages for deletion, asks for confirmation and deletes them.
 * The constructor builds the controls and lists the store once, and the dialog then works from
 * that list. The first showing centres it, picks the default option and closes it again if the
 * list is empty. The option chosen decides whether the date list shows and which rule the delete
 * button applies.
 */
#include "dialogs/frmKillHtmlFile.h"

#include "dialogs/DialogGeometry.h"
#include "model/Clock.h"
#include "qtkit/MessageBoxes.h"
#include "qtkit/JapaneseUiFont.h"
#include "qtkit/Twips.h"
#include "store/StoredPageDeletion.h"

#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace sorenta {

namespace {

// The controls end at 3015, 2160; the client area keeps the left margin of 120 beyond them.
constexpr int kClientWidth = 3015 + 120;
constexpr int kClientHeight = 2160 + 120;

}  // namespace

frmKillHtmlFile::frmKillHtmlFile(std::filesystem::path programFolder, const Clock& clock, MessageBoxes& boxes,
                                 QWidget* parent)
    : QDialog(parent), programFolder_(std::move(programFolder)), clock_(clock), boxes_(boxes)
{
    setObjectName(QStringLiteral("frmKillHtmlFile"));
    setWindowTitle(QStringLiteral("ファイル削除"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(JapaneseUiFont(9));

    // index is the place in deleteOptions_ and the number in the object name; it differs from the
    // order of creation.
    struct OptionPlace {
        int index;
        const char* caption;
        int top;
        int width;
    };
    // Created in the tab order: 1, 0, 2.
    for (const OptionPlace& place : {OptionPlace{1, "一昨日(おととい)以前を削除する", 120, 2775},
                                     OptionPlace{0, "全てを削除する", 480, 1575},
                                     OptionPlace{2, "指定日以前を削除する", 840, 2175}}) {
        auto* option = new QRadioButton(QString::fromUtf8(place.caption), this);
        option->setObjectName(QStringLiteral("Option1_%1").arg(place.index));
        PlaceInTwips(option, 120, place.top, place.width, 255);
        FitCaption(option);
        deleteOptions_[static_cast<std::size_t>(place.index)] = option;
        // toggled also comes from the button that goes off; reacting to the one that goes on
        // handles a change of choice once.
        connect(option, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                OptionClicked();
        });
    }

    dateList_ = new QListWidget(this);
    dateList_->setObjectName(QStringLiteral("List1"));
    dateList_->setSelectionMode(QAbstractItemView::SingleSelection);
    PlaceInTwips(dateList_, 120, 1200, 1695, 960);

    deleteButton_ = new QPushButton(QStringLiteral("削除実行"), this);
    deleteButton_->setObjectName(QStringLiteral("Command1"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in another
    // control could then press this one.
    deleteButton_->setAutoDefault(false);
    PlaceInTwips(deleteButton_, 1920, 1200, 1095, 495);

    cancelButton_ = new QPushButton(QStringLiteral("キャンセル"), this);
    cancelButton_->setObjectName(QStringLiteral("Command2"));
    cancelButton_->setAutoDefault(false);
    PlaceInTwips(cancelButton_, 1920, 1800, 1095, 375);

    fileNameList_ = new QListWidget(this);
    fileNameList_->setObjectName(QStringLiteral("List2"));
    PlaceInTwips(fileNameList_, 1920, 1440, 1095, 420);
    fileNameList_->hide();

    setTabOrder(deleteOptions_[1], deleteOptions_[0]);
    setTabOrder(deleteOptions_[0], deleteOptions_[2]);
    setTabOrder(deleteOptions_[2], dateList_);
    setTabOrder(dateList_, deleteButton_);
    setTabOrder(deleteButton_, cancelButton_);
    setTabOrder(cancelButton_, fileNameList_);

    connect(deleteButton_, &QPushButton::clicked, this, &frmKillHtmlFile::DeleteClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

    // Needs the controls placed and fileNameList_ hidden already. A caption widened by FitCaption
    // can reach past the design size, so the larger of the two wins.
    const QSize around = ClientSizeAroundControls(this, 120);
    setFixedSize(std::max(TwipsToPixels(kClientWidth), around.width()),
                 std::max(TwipsToPixels(kClientHeight), around.height()));
    Load();
}

void frmKillHtmlFile::Load()
{
    dateList_->clear();
    fileNameList_->clear();
    // The deletion later goes by these names, so a page stored after this call is not among them.
    StoredPages pages = ListStoredPages(programFolder_);
    for (const std::string& date : pages.dates)
        dateList_->addItem(QString::fromStdString(date));
    fileNames_ = std::move(pages.fileNames);
    for (const std::string& name : fileNames_)
        fileNameList_->addItem(QString::fromStdString(name));
}

void frmKillHtmlFile::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A show event comes with each showing; centring and the default choice belong to the first.
    if (activated_)
        return;
    activated_ = true;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // The first option takes the focus, and an option that takes the focus is chosen.
    deleteOptions_[1]->setFocus();
    // Turning the option on runs OptionClicked, which hides the date list and passes the focus on
    // to the delete button.
    deleteOptions_[1]->setChecked(true);
    // Once the dialog runs: with nothing to list it says so and closes.
    QTimer::singleShot(0, this, &frmKillHtmlFile::Activate);
}

void frmKillHtmlFile::Activate()
{
    if (!fileNames_.empty())
        return;
    boxes_.Inform(this, QStringLiteral("削除するファイルがありません"));
    reject();
}

void frmKillHtmlFile::OptionClicked()
{
    // The dates matter to option 2 alone; for the other two the list is hidden.
    dateList_->setVisible(deleteOptions_[2]->isChecked());
    deleteButton_->setFocus();
}

void frmKillHtmlFile::DeleteClicked()
{
    // Taken at the click, so a dialog left open past midnight counts from the new day.
    const Date today = clock_.Today();
    if (deleteOptions_[0]->isChecked()) {
        if (!boxes_.AskYesNo(this, QStringLiteral("全てを消去します")))
            return;
        DeleteListedPages(programFolder_, fileNames_, LastDeletedDate(DeletionRule::All, today, today));
    } else if (deleteOptions_[1]->isChecked()) {
        // The date shown in the question is the very one handed to the deletion.
        const std::optional<Date> last = LastDeletedDate(DeletionRule::BeforeYesterday, today, today);
        if (!boxes_.AskYesNo(this, QString::fromStdString(last->ToText()) + QStringLiteral("以前を消去します")))
            return;
        DeleteListedPages(programFolder_, fileNames_, last);
    } else if (deleteOptions_[2]->isChecked()) {
        // A list can have a current item that is not selected, so both are asked for. No selection
        // and an unreadable date end in the same message.
        const QListWidgetItem* item = dateList_->currentItem();
        const std::optional<Date> chosen =
            item != nullptr && item->isSelected() ? ParseDate(item->text().toStdString()) : std::nullopt;
        if (!chosen) {
            boxes_.Inform(this, QStringLiteral("日付を指定してください"));
            // The dialog stays open here, as after a No, so another choice can be made.
            return;
        }
        if (!boxes_.AskYesNo(this, QString::fromStdString(chosen->ToText()) + QStringLiteral("以前を消去します")))
            return;
        DeleteListedPages(programFolder_, fileNames_, LastDeletedDate(DeletionRule::UpToDate, today, *chosen));
    }
    accept();
}

}  // namespace sorenta
