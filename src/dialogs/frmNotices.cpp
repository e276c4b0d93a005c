/*
 * Lists the programmes that the keyword rules found and lets the rules be added, changed and
 * removed. Both halves work alike: the store or the settings are read into a vector (hits_,
 * rules_), the list widget is filled from it, and a row leads back to its entry. After a change
 * the list is read again instead of being patched. Open must collect the unseen hits before it
 * marks them seen, since newHere_ is what keeps them bold afterwards. Special texts for the hit
 * label are set after the refill, which writes that label itself.
 */
#include "dialogs/frmNotices.h"

#include "model/Region.h"
#include "model/SearchText.h"
#include "model/SettingsKeys.h"
#include "model/ViewerState.h"
#include "qtkit/JapaneseUiFont.h"
#include "qtkit/Twips.h"
#include "rules/AnnouncedHits.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace sorenta {

namespace {

QString ToQt(const std::string& utf8) { return QString::fromStdString(utf8); }
std::string FromQt(const QString& text) { return text.toStdString(); }

const QString kNewMark = QStringLiteral("新");

// The form shows the weekdays from Monday; the rule counts them from Sunday.
constexpr std::array<int, 7> kDayOrder{1, 2, 3, 4, 5, 6, 0};

// Month and day go without leading zeros, with the weekday in brackets: 5 March begins as 3/5.
QString StartDate(const Programme& programme)
{
    const Date& date = programme.start.date;
    return QStringLiteral("%1/%2(%3)").arg(date.month).arg(date.day).arg(ToQt(WeekdayName(date.Weekday())));
}

// Both numbers get at least two digits, 9 and 5 giving 09:05; hours past 23 are written as they
// are, such as 25:30.
QString Clock(int hour, int minute)
{
    return QStringLiteral("%1:%2").arg(hour, 2, 10, QLatin1Char('0')).arg(minute, 2, 10, QLatin1Char('0'));
}

QString TimeRangeText(const KeywordRule& rule)
{
    // A negative start stands for no time limit and gives an empty field.
    if (rule.fromMinute < 0)
        return {};
    // An end past 29:59 reads as the next morning's clock time.
    const int to = rule.toMinute >= 30 * 60 ? rule.toMinute - 24 * 60 : rule.toMinute;
    // 1200 to 1260 gives 20:00-21:00. An end of 1830 is 30:30, beyond the hours 0 to 29 the form
    // asks for, so it becomes 390 and reads 06:30; 1799 stays 29:59.
    return Clock(rule.fromMinute / 60, rule.fromMinute % 60) + "-" + Clock(to / 60, to % 60);
}

}  // namespace

// The saved size is applied here, while the position waits for the first Open.
frmNotices::frmNotices(std::filesystem::path programFolder, SettingsFile settings, ShowHit showHit, QWidget* parent)
    : QDialog(parent), programFolder_(std::move(programFolder)), settings_(std::move(settings)), showHit_(std::move(showHit))
{
    setObjectName(QStringLiteral("frmNotices"));
    setWindowTitle(QStringLiteral("通知 - 見つかった番組と通知の条件"));
    setFont(JapaneseUiFont(9));
    resize(TwipsToPixels(ReadSettingNumber(settings_, SettingKey::NoticeWindowWidth)),
           TwipsToPixels(ReadSettingNumber(settings_, SettingKey::NoticeWindowHeight)));
    BuildControls();
}

frmNotices::~frmNotices()
{
    // Covers a dialog destroyed while still shown; one closed before has saved through done() and
    // is no longer visible.
    if (isVisible())
        SaveGeometry();
}

void frmNotices::BuildControls()
{
    // Made in the order Tab goes through them.
    hitList_ = new QTreeWidget(this);
    hitList_->setObjectName(QStringLiteral("hitList"));
    hitList_->setToolTip(QStringLiteral("通知の条件で見つかった番組です。選んで Enter かダブルクリックで番組表を表示します"));
    hitList_->setHeaderLabels({QString(), QStringLiteral("日付"), QStringLiteral("時刻"), QStringLiteral("局"),
                               QStringLiteral("番組"), QStringLiteral("地域"), QStringLiteral("条件")});
    hitList_->setRootIsDecorated(false);
    hitList_->setUniformRowHeights(true);
    hitList_->setAllColumnsShowFocus(true);
    hitList_->setColumnWidth(0, 28);
    hitList_->setColumnWidth(1, 80);
    hitList_->setColumnWidth(2, 48);
    hitList_->setColumnWidth(3, 110);
    hitList_->setColumnWidth(4, 260);
    hitList_->setColumnWidth(5, 60);
    showHitButton_ = new QPushButton(QStringLiteral("表示"), this);
    showHitButton_->setObjectName(QStringLiteral("showHitButton"));
    showHitButton_->setToolTip(QStringLiteral("選んだ番組の番組表をその時間帯で表示します"));
    showHitButton_->setAutoDefault(false);
    // Shown once the owner gives the reminder.
    reminderButton_ = new QPushButton(QStringLiteral("5分前に通知"), this);
    reminderButton_->setObjectName(QStringLiteral("reminderButton"));
    reminderButton_->setToolTip(QStringLiteral("選んだ番組が始まる前に知らせます"));
    reminderButton_->setAutoDefault(false);
    reminderButton_->hide();
    hitStatusLabel_ = new QLabel(this);
    hitStatusLabel_->setObjectName(QStringLiteral("hitStatusLabel"));
    hitStatusLabel_->setWordWrap(true);

    ruleList_ = new QListWidget(this);
    ruleList_->setObjectName(QStringLiteral("ruleList"));
    ruleList_->setToolTip(QStringLiteral("取込みのたびに調べる条件です。選ぶと右に内容が出ます"));
    addRuleButton_ = new QPushButton(QStringLiteral("追加"), this);
    addRuleButton_->setObjectName(QStringLiteral("addRuleButton"));
    addRuleButton_->setToolTip(QStringLiteral("右の内容で新しい条件を加えます"));
    changeRuleButton_ = new QPushButton(QStringLiteral("変更"), this);
    changeRuleButton_->setObjectName(QStringLiteral("changeRuleButton"));
    changeRuleButton_->setToolTip(QStringLiteral("選んだ条件を右の内容に変えます"));
    removeRuleButton_ = new QPushButton(QStringLiteral("削除"), this);
    removeRuleButton_->setObjectName(QStringLiteral("removeRuleButton"));
    removeRuleButton_->setToolTip(QStringLiteral("選んだ条件を削除します"));
    // Otherwise Enter in one of the line edits could press a button of the dialog.
    for (QPushButton* button : {addRuleButton_, changeRuleButton_, removeRuleButton_})
        button->setAutoDefault(false);

    ruleTextEdit_ = new QLineEdit(this);
    ruleTextEdit_->setObjectName(QStringLiteral("ruleTextEdit"));
    ruleTextEdit_->setPlaceholderText(QStringLiteral("番組名や出演者の名前"));
    ruleTextEdit_->setToolTip(QStringLiteral("番組名か説明にこの言葉がある番組を探します（検索と同じ一致）"));
    ruleRegionList_ = new QListWidget(this);
    ruleRegionList_->setObjectName(QStringLiteral("ruleRegionList"));
    ruleRegionList_->setToolTip(QStringLiteral("印を付けた地域だけを探します。印がなければ全地域です（スペースで印を切り替えます）"));
    // Filled in region order, so row 0 is region 1. RuleChosen and FormRule go from row to region
    // by adding 1.
    for (RegionIndex region = 1; region <= kRegionCount; ++region) {
        auto* item = new QListWidgetItem(QStringLiteral("%1 %2").arg(region, 2, 10, QLatin1Char('0')).arg(ToQt(std::string(RegionAt(region).DisplayName))),
                                         ruleRegionList_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // An item shows its check box once it has a check state, so the state is set even though
        // it is off.
        item->setCheckState(Qt::Unchecked);
    }
    ruleChannelEdit_ = new QLineEdit(this);
    ruleChannelEdit_->setObjectName(QStringLiteral("ruleChannelEdit"));
    ruleChannelEdit_->setPlaceholderText(QStringLiteral("空欄なら全局"));
    ruleChannelEdit_->setToolTip(QStringLiteral("局名にこの言葉がある局だけを探します。空欄なら全局です"));
    auto* days = new QHBoxLayout;
    // The layout runs Monday to Sunday while ruleDays_ is indexed from Sunday: the first box made
    // is day 1, the last is day 0. WeekdayName counts from 1, hence day + 1.
    for (const int day : kDayOrder) {
        const std::string letter = WeekdayName(day + 1);
        auto* box = new QCheckBox(ToQt(letter), this);
        box->setObjectName(QStringLiteral("ruleDay%1").arg(day + 1));
        box->setToolTip(QStringLiteral("%1曜日の番組を探します。どれにも印がなければ毎日です").arg(ToQt(letter)));
        ruleDays_[static_cast<std::size_t>(day)] = box;
        days->addWidget(box);
    }
    days->addStretch(1);
    ruleTimeEdit_ = new QLineEdit(this);
    ruleTimeEdit_->setObjectName(QStringLiteral("ruleTimeEdit"));
    ruleTimeEdit_->setPlaceholderText(QStringLiteral("20:00-21:00（空欄なら終日）"));
    ruleTimeEdit_->setToolTip(QStringLiteral("この時間帯に始まる番組だけを探します。HH:MM-HH:MM、深夜は 25:30 のようにも書けます"));
    ruleStatusLabel_ = new QLabel(this);
    ruleStatusLabel_->setObjectName(QStringLiteral("ruleStatusLabel"));
    ruleStatusLabel_->setWordWrap(true);

    auto* hitButtons = new QHBoxLayout;
    hitButtons->addWidget(showHitButton_);
    hitButtons->addWidget(reminderButton_);
    hitButtons->addWidget(hitStatusLabel_, 1);
    auto* hitsBox = new QGroupBox(QStringLiteral("見つかった番組"), this);
    auto* hitsLayout = new QVBoxLayout(hitsBox);
    hitsLayout->addWidget(hitList_, 1);
    hitsLayout->addLayout(hitButtons);

    auto* ruleButtons = new QVBoxLayout;
    ruleButtons->addWidget(addRuleButton_);
    ruleButtons->addWidget(changeRuleButton_);
    ruleButtons->addWidget(removeRuleButton_);
    ruleButtons->addStretch(1);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("言葉"), ruleTextEdit_);
    form->addRow(QStringLiteral("地域"), ruleRegionList_);
    form->addRow(QStringLiteral("局"), ruleChannelEdit_);
    form->addRow(QStringLiteral("曜日"), days);
    form->addRow(QStringLiteral("時刻"), ruleTimeEdit_);
    // Five rows high plus the frame above and below. The row height is measured from row 0, so the
    // list has to be filled by now.
    ruleRegionList_->setMaximumHeight(ruleRegionList_->sizeHintForRow(0) * 5 + 2 * ruleRegionList_->frameWidth() + 2);
    auto* rulesRow = new QHBoxLayout;
    rulesRow->addWidget(ruleList_, 1);
    rulesRow->addLayout(ruleButtons);
    rulesRow->addLayout(form, 1);
    auto* rulesBox = new QGroupBox(QStringLiteral("通知の条件"), this);
    auto* rulesLayout = new QVBoxLayout(rulesBox);
    rulesLayout->addLayout(rulesRow);
    rulesLayout->addWidget(ruleStatusLabel_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hitsBox, 3);
    layout->addWidget(rulesBox, 2);

    connect(hitList_, &QTreeWidget::itemActivated, this, [this] { ChooseHit(); });
    connect(showHitButton_, &QPushButton::clicked, this, [this] { ChooseHit(); });
    connect(reminderButton_, &QPushButton::clicked, this, [this] { RemindCurrentHit(); });
    // Also fires when code changes the current row, so FillRules and AddRule block the list's
    // signals while they set it.
    connect(ruleList_, &QListWidget::currentRowChanged, this, [this] { RuleChosen(); });
    connect(addRuleButton_, &QPushButton::clicked, this, [this] { AddRule(); });
    connect(changeRuleButton_, &QPushButton::clicked, this, [this] { ChangeRule(); });
    connect(removeRuleButton_, &QPushButton::clicked, this, [this] { RemoveRule(); });
}

void frmNotices::Open()
{
    // The saved place is used for the first opening; later ones do not move the window.
    if (!placedOnce_) {
        placedOnce_ = true;
        placed_ = PlaceOnSomeScreen(QPoint(ReadSettingNumber(settings_, SettingKey::NoticeWindowLeft),
                                           ReadSettingNumber(settings_, SettingKey::NoticeWindowTop)),
                                    QPoint(Directive(SettingKey::NoticeWindowLeft).defaultNumber,
                                           Directive(SettingKey::NoticeWindowTop).defaultNumber),
                                    size());
        move(placed_.pixels);
    }
    // Remembered by identity, because the marking below turns these hits to seen and FillHits
    // could no longer tell them apart.
    newHere_.clear();
    for (const ListedHit& hit : ReadNoticeList(programFolder_))
        if (!hit.seen)
            newHere_.insert(HitIdentity(hit.programme));
    // With nothing new the store is not written, and that counts as marked.
    const bool marked = newHere_.empty() || MarkAllNoticesSeen(programFolder_);
    Refresh();
    // Comes after Refresh, whose FillHits sets this label itself and would overwrite the message.
    if (!marked)
        hitStatusLabel_->setText(QStringLiteral("見た印を記録できませんでした: %1").arg(ToQt(programFolder_.string())));
    show();
    raise();
    activateWindow();
    if (hitList_->topLevelItemCount() > 0)
        hitList_->setFocus();
    // Sent on every opening, also when there was nothing to mark.
    emit seenChanged();
}

void frmNotices::Refresh()
{
    FillHits();
    FillRules();
}

void frmNotices::SetReminder(const QString& caption, RemindHit remind)
{
    reminderButton_->setText(caption);
    remind_ = std::move(remind);
    // An empty function takes the button away again; RemindCurrentHit checks for one as well.
    reminderButton_->setVisible(static_cast<bool>(remind_));
}

void frmNotices::FillHits()
{
    // The current hit stays current when the list is read again.
    const ListedHit* current = CurrentHit();
    // Kept as text: the pointer leads into hits_, which is replaced below.
    const std::string currentIdentity = current ? HitIdentity(current->programme) : std::string();
    // The latest run's hits first; those of one run by their start, the soonest first.
    std::vector<ListedHit> list = ReadNoticeList(programFolder_);
    // A hit found at 12:00 for 20:00 comes before one found at 9:00 for 18:00 the same day; among
    // those found at 12:00, a start at 19:00 comes first. Equal pairs keep the order of the stored
    // list.
    std::stable_sort(list.begin(), list.end(), [](const ListedHit& a, const ListedHit& b) {
        const long long foundA = MinutesSinceEpoch(a.found);
        const long long foundB = MinutesSinceEpoch(b.found);
        if (foundA != foundB)
            return foundA > foundB;
        return MinutesSinceEpoch(a.programme.start) < MinutesSinceEpoch(b.programme.start);
    });
    hits_ = std::move(list);
    hitList_->clear();
    QTreeWidgetItem* again = nullptr;
    std::size_t unseen = 0;
    for (std::size_t i = 0; i < hits_.size(); ++i) {
        const ListedHit& hit = hits_[i];
        const Programme& p = hit.programme;
        const std::string identity = HitIdentity(p);
        // Marked covers hits that were new when the window opened, though stored as seen by now.
        // The count below takes in just those still unseen in the store.
        const bool marked = !hit.seen || newHere_.contains(identity);
        unseen += hit.seen ? 0 : 1;
        auto* item = new QTreeWidgetItem({marked ? kNewMark : QString(), StartDate(p), Clock(p.start.hour, p.start.minute),
                                          ToQt(p.channel), ToQt(p.title), ToQt(std::string(RegionAt(p.region).DisplayName)),
                                          ToQt(hit.ruleText)});
        // The row carries its index into hits_, so list and vector must be refilled together;
        // CurrentHit reads it back.
        item->setData(0, Qt::UserRole, static_cast<int>(i));
        item->setToolTip(4, ToQt(p.title));
        if (marked) {
            QFont bold = item->font(0);
            bold.setBold(true);
            for (int column = 0; column < hitList_->columnCount(); ++column)
                item->setFont(column, bold);
        }
        hitList_->addTopLevelItem(item);
        if (!currentIdentity.empty() && identity == currentIdentity)
            again = item;
    }
    // The former hit may be gone; the first row then takes its place, and an empty list passes
    // nullptr, leaving no current row.
    if (again == nullptr && hitList_->topLevelItemCount() > 0)
        again = hitList_->topLevelItem(0);
    hitList_->setCurrentItem(again);
    if (hits_.empty())
        hitStatusLabel_->setText(QStringLiteral("見つかった番組はまだありません。下で条件を加えると、取込みのたびに探します"));
    else if (unseen > 0)
        hitStatusLabel_->setText(QStringLiteral("%1 件（まだ見ていない番組 %2 件）").arg(hits_.size()).arg(unseen));
    else
        hitStatusLabel_->setText(QStringLiteral("%1 件").arg(hits_.size()));
}

void frmNotices::FillRules()
{
    // The rule is found again by key, as its row number can shift when the rules are read anew.
    const QString currentKey = ruleList_->currentItem() ? ruleList_->currentItem()->data(Qt::UserRole).toString() : QString();
    rules_ = ReadKeywordRules(settings_);
    // A rule read again is no new choice: the form keeps what is being typed.
    const QSignalBlocker quiet(ruleList_);
    ruleList_->clear();
    for (const StoredRule& stored : rules_) {
        auto* item = new QListWidgetItem(ToQt(DescribeRule(stored.rule)), ruleList_);
        item->setData(Qt::UserRole, ToQt(stored.key));
        // A key that is gone matches nothing, and the list then has no current rule.
        if (ToQt(stored.key) == currentKey)
            ruleList_->setCurrentItem(item);
    }
}

// The pointer goes into hits_ and is good until the next FillHits; copy what is needed longer.
// Null when no row is current or its index does not fit.
const ListedHit* frmNotices::CurrentHit() const
{
    const QTreeWidgetItem* item = hitList_->currentItem();
    if (item == nullptr)
        return nullptr;
    const int index = item->data(0, Qt::UserRole).toInt();
    if (index < 0 || static_cast<std::size_t>(index) >= hits_.size())
        return nullptr;
    return &hits_[static_cast<std::size_t>(index)];
}

void frmNotices::ChooseHit()
{
    const ListedHit* hit = CurrentHit();
    if (hit == nullptr)
        return;
    // A copy, since the owner's function runs in between and FillHits replaces hits_.
    const ListedHit chosen = *hit;
    const std::string identity = HitIdentity(chosen.programme);
    // Choosing a hit ends its bold state: the mark for this opening goes here, the stored one
    // below.
    newHere_.erase(identity);
    if (!chosen.seen) {
        MarkNoticeSeen(programFolder_, identity);
        emit seenChanged();
    }
    // Text returned here is put up after FillHits, as that call sets the label; an empty answer
    // leaves the usual count.
    const QString waiting = showHit_(chosen);
    FillHits();
    if (!waiting.isEmpty())
        hitStatusLabel_->setText(waiting);
}

void frmNotices::RemindCurrentHit()
{
    const ListedHit* hit = CurrentHit();
    if (hit == nullptr || !remind_)
        return;
    hitStatusLabel_->setText(remind_(*hit));
}

void frmNotices::RuleChosen()
{
    const int row = ruleList_->currentRow();
    // No current row gives -1; the form then keeps its contents.
    if (row < 0 || static_cast<std::size_t>(row) >= rules_.size())
        return;
    const KeywordRule& rule = rules_[static_cast<std::size_t>(row)].rule;
    ruleTextEdit_->setText(ToQt(rule.text));
    for (int i = 0; i < ruleRegionList_->count(); ++i) {
        // A rule without regions leaves the boxes off, which the form takes as all regions.
        const bool limited = std::find(rule.regions.begin(), rule.regions.end(), i + 1) != rule.regions.end();
        ruleRegionList_->item(i)->setCheckState(limited ? Qt::Checked : Qt::Unchecked);
    }
    ruleChannelEdit_->setText(ToQt(rule.channel));
    // Bit 0 is Sunday: a value of 3 marks Sunday and Monday, and 0 leaves the boxes off, meaning
    // every day.
    for (std::size_t day = 0; day < ruleDays_.size(); ++day)
        ruleDays_[day]->setChecked((rule.weekdays & (1u << day)) != 0);
    ruleTimeEdit_->setText(TimeRangeText(rule));
    ruleStatusLabel_->clear();
}

// Reads the form into a rule, or says in the status label what is wrong, puts the focus on that
// field and returns nothing. Callers just stop on an empty result, as the user has been told.
std::optional<KeywordRule> frmNotices::FormRule()
{
    KeywordRule rule;
    const QString text = ruleTextEdit_->text().trimmed();
    // Tested after folding, so a text that folds away to nothing is refused like a blank one.
    if (FoldQuery(FromQt(text)).empty()) {
        ruleStatusLabel_->setText(QStringLiteral("探す言葉を入れてください"));
        ruleTextEdit_->setFocus();
        return std::nullopt;
    }
    rule.text = FromQt(text);
    for (int i = 0; i < ruleRegionList_->count(); ++i)
        if (ruleRegionList_->item(i)->checkState() == Qt::Checked)
            rule.regions.push_back(i + 1);
    rule.channel = FromQt(ruleChannelEdit_->text().trimmed());
    // The marked boxes become weekday letters, from Sunday on, and ParseWeekdays makes the bits
    // from them.
    std::string letters;
    for (std::size_t day = 0; day < ruleDays_.size(); ++day)
        if (ruleDays_[day]->isChecked())
            letters += WeekdayName(static_cast<int>(day) + 1);
    // The boxes give only the letters the rule knows, each once.
    rule.weekdays = ParseWeekdays(letters).value_or(0);
    const QString range = ruleTimeEdit_->text().trimmed();
    // A blank field skips the parsing and leaves the rule's initial times.
    if (!range.isEmpty()) {
        // Full-width digits and colons, as a Japanese input method writes them, read as ASCII.
        const std::optional<std::pair<int, int>> minutes = ParseTimeRange(FromQt(range.normalized(QString::NormalizationForm_KC)));
        if (!minutes) {
            ruleStatusLabel_->setText(
                QStringLiteral("時刻は 20:00-21:00 のように「時:分-時:分」で入れてください（時は 0〜29）"));
            ruleTimeEdit_->setFocus();
            return std::nullopt;
        }
        // Minutes counted from 0:00: 20:00-21:00 is kept as 1200 and 1260, and 25:30 would be
        // 1530.
        std::tie(rule.fromMinute, rule.toMinute) = *minutes;
    }
    return rule;
}

namespace {

// Empty for Done. Failed breaks out to the general message below the switch, which names the
// settings file.
QString WriteProblem(RuleWrite written, const SettingsFile& settings)
{
    switch (written) {
    case RuleWrite::Done:
        return {};
    case RuleWrite::TooLong:
        return QStringLiteral("条件が長すぎます（設定ファイルの一項目に収まりません）。言葉や地域を減らしてください");
    case RuleWrite::Failed:
        break;
    }
    return QStringLiteral("設定ファイルに書けませんでした: %1").arg(ToQt(settings.Path().string()));
}

}  // namespace

void frmNotices::AddRule()
{
    const std::optional<KeywordRule> rule = FormRule();
    if (!rule)
        return;
    // Read again so that the comparison covers rules written to the settings since the list was
    // filled. The form has already been read into rule.
    FillRules();
    for (const StoredRule& stored : rules_) {
        if (stored.rule == *rule) {
            ruleStatusLabel_->setText(QStringLiteral("同じ条件がすでにあります: %1").arg(ToQt(DescribeRule(*rule))));
            return;
        }
    }
    const RuleWrite written = AddKeywordRule(settings_, *rule);
    if (written != RuleWrite::Done) {
        ruleStatusLabel_->setText(WriteProblem(written, settings_));
        return;
    }
    // Brings the new rule in with its stored key, which later changes and removals go by.
    FillRules();
    {
        // The new rule is the last; choosing it leaves the form as it is.
        const QSignalBlocker quiet(ruleList_);
        ruleList_->setCurrentRow(ruleList_->count() - 1);
    }
    ruleStatusLabel_->setText(QStringLiteral("条件を加えました: %1。次の取込みから探します").arg(ToQt(DescribeRule(*rule))));
}

void frmNotices::ChangeRule()
{
    const int row = ruleList_->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= rules_.size()) {
        ruleStatusLabel_->setText(QStringLiteral("変更する条件を左の一覧で選んでください"));
        return;
    }
    const std::optional<KeywordRule> rule = FormRule();
    if (!rule)
        return;
    // The key, not the row, names the rule in the settings; FillRules finds the row again by it.
    const std::string key = rules_[static_cast<std::size_t>(row)].key;
    const RuleWrite written = ReplaceKeywordRule(settings_, key, *rule);
    if (written != RuleWrite::Done) {
        ruleStatusLabel_->setText(WriteProblem(written, settings_));
        return;
    }
    FillRules();
    ruleStatusLabel_->setText(QStringLiteral("条件を変えました: %1").arg(ToQt(DescribeRule(*rule))));
}

void frmNotices::RemoveRule()
{
    const int row = ruleList_->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= rules_.size()) {
        ruleStatusLabel_->setText(QStringLiteral("削除する条件を左の一覧で選んでください"));
        return;
    }
    // Copied whole: its description is still needed after FillRules has replaced rules_.
    const StoredRule removed = rules_[static_cast<std::size_t>(row)];
    if (!RemoveKeywordRule(settings_, removed.key)) {
        // The removal answers yes or no, so a no is reported as the general write failure.
        ruleStatusLabel_->setText(WriteProblem(RuleWrite::Failed, settings_));
        return;
    }
    // The removed key matches no row, so none is current afterwards, while the form keeps its
    // contents.
    FillRules();
    ruleStatusLabel_->setText(QStringLiteral("条件を削除しました: %1").arg(ToQt(DescribeRule(removed.rule))));
}

void frmNotices::SaveGeometry()
{
    // placed_ holds what Open did, and the position to save is worked out against that placement.
    // Width and height are the size without the frame, matching the resize in the constructor.
    const QPoint twips = TwipsToSave(placed_, pos());
    WriteSetting(settings_, SettingKey::NoticeWindowLeft, twips.x());
    WriteSetting(settings_, SettingKey::NoticeWindowTop, twips.y());
    WriteSetting(settings_, SettingKey::NoticeWindowWidth, PixelsToTwips(width()));
    WriteSetting(settings_, SettingKey::NoticeWindowHeight, PixelsToTwips(height()));
}

// Accepting, rejecting and closing a QDialog end here. The geometry is saved before the base class
// hides the window, and emptying the set ends the bold state of hits that were new at this
// opening.
void frmNotices::done(int result)
{
    SaveGeometry();
    newHere_.clear();
    QDialog::done(result);
}

}  // namespace sorenta
