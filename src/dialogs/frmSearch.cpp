#include "dialogs/frmSearch.h"

#include "model/ListingStore.h"
#include "model/SearchText.h"
#include "model/SettingsKeys.h"
#include "model/ViewerState.h"
#include "qtkit/AsyncTask.h"
#include "qtkit/JapaneseUiFont.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace sorenta {

namespace {

QString ToQt(const std::string& utf8) { return QString::fromStdString(utf8); }

// Hits go to the window in batches: one a date, or this many, whichever comes first.
constexpr std::size_t kBatchSize = 200;

QString DateWithWeekday(const Date& date) { return ToQt(date.ToText() + "(" + WeekdayName(date.Weekday()) + ")"); }

}  // namespace

// One search: its cancel flag, shared with the worker, and the hits it has delivered.
struct frmSearch::Run {
    std::atomic<bool> cancel{false};
    int delivered = 0;
};

frmSearch::frmSearch(std::filesystem::path programFolder, SettingsFile settings, std::function<RegionIndex()> chosenRegion,
                     ShowHit showHit, QWidget* parent)
    : QDialog(parent),
      programFolder_(std::move(programFolder)),
      settings_(std::move(settings)),
      chosenRegion_(std::move(chosenRegion)),
      showHit_(std::move(showHit))
{
    setObjectName(QStringLiteral("frmSearch"));
    setWindowTitle(QStringLiteral("番組表の検索"));
    setFont(JapaneseUiFont(9));
    resize(760, 480);

    Text1 = new QLineEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setPlaceholderText(QStringLiteral("番組名や出演者の名前"));
    Text1->setText(ToQt(ReadSettingText(settings_, SettingKey::SearchText)));
    Command1 = new QPushButton(QStringLiteral("検索"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    // Enter in the hit list chooses a hit; it must not press a button.
    Command1->setAutoDefault(false);
    Option1[0] = new QRadioButton(QStringLiteral("選択中の地域"), this);
    Option1[1] = new QRadioButton(QStringLiteral("全地域"), this);
    for (std::size_t i = 0; i < Option1.size(); ++i)
        Option1[i]->setObjectName(QStringLiteral("Option1_%1").arg(i));
    Option1[ReadSettingTruth(settings_, SettingKey::SearchAllRegions) ? 1 : 0]->setChecked(true);

    List1 = new QTreeWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setHeaderLabels({QStringLiteral("日付"), QStringLiteral("時"), QStringLiteral("地域"), QStringLiteral("番組")});
    List1->setRootIsDecorated(false);
    List1->setUniformRowHeights(true);
    List1->setAllColumnsShowFocus(true);
    List1->header()->setStretchLastSection(true);
    List1->setColumnWidth(0, 120);
    List1->setColumnWidth(1, 44);
    List1->setColumnWidth(2, 70);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));

    auto* query = new QHBoxLayout;
    query->addWidget(Text1, 1);
    query->addWidget(Command1);
    auto* scope = new QHBoxLayout;
    scope->addWidget(Option1[0]);
    scope->addWidget(Option1[1]);
    scope->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(query);
    layout->addLayout(scope);
    layout->addWidget(List1, 1);
    layout->addWidget(Label1);

    connect(Text1, &QLineEdit::returnPressed, this, [this] { StartSearch(); });
    connect(Command1, &QPushButton::clicked, this, [this] { StartSearch(); });
    connect(List1, &QTreeWidget::itemActivated, this, [this] { ChooseHit(); });
}

frmSearch::~frmSearch() { StopSearch(); }

bool frmSearch::IsSearching() const { return run_ != nullptr; }

void frmSearch::StopSearch()
{
    if (run_ != nullptr)
        run_->cancel = true;
    // The worker notices within a page; its queued deliveries are dropped with the run.
    worker_.waitForFinished();
    run_.reset();
}

void frmSearch::StartSearch()
{
    StopSearch();
    SaveChoices();
    List1->clear();
    hits_.clear();
    searchedText_ = Text1->text().toStdString();
    if (FoldQuery(searchedText_).empty()) {
        Label1->setText(QStringLiteral("探す言葉を入れてください"));
        return;
    }
    StoreSearchRequest request;
    request.text = searchedText_;
    if (Option1[0]->isChecked()) {
        request.region = chosenRegion_();
        if (request.region == 0) {
            Label1->setText(QStringLiteral("放送地域が選ばれていません。「全地域」で探すか、先に地域を選んでください"));
            return;
        }
    }
    Label1->setText(QStringLiteral("検索中…"));
    auto run = std::make_shared<Run>();
    run_ = run;
    const std::filesystem::path html = HtmlFolder(programFolder_);
    worker_ = QtConcurrent::run([this, run, html, request] {
        std::vector<SearchHit> batch;
        int found = 0;
        const auto flush = [&] {
            if (!batch.empty())
                AsyncTask::Deliver(this, [this, run, hits = std::move(batch)]() mutable { AddHits(run, std::move(hits)); });
            batch.clear();
        };
        const StoreSearchSummary summary = SearchStore(
            html, request,
            [&](const SearchHit& hit) {
                if (!batch.empty() && (batch.back().date != hit.date || batch.size() >= kBatchSize))
                    flush();
                batch.push_back(hit);
                if (++found >= kMaxHits)
                    run->cancel = true;
            },
            run->cancel);
        flush();
        AsyncTask::Deliver(this, [this, run, summary] { Finish(run, summary); });
    });
}

void frmSearch::AddHits(const std::shared_ptr<Run>& run, std::vector<SearchHit> hits)
{
    if (run != run_)
        return;
    const bool first = hits_.empty();
    QList<QTreeWidgetItem*> items;
    for (SearchHit& hit : hits) {
        auto* item = new QTreeWidgetItem({DateWithWeekday(hit.date), QStringLiteral("%1時").arg(hit.hour),
                                          ToQt(std::string(RegionAt(hit.region).DisplayName)), ToQt(hit.cellText)});
        item->setData(0, Qt::UserRole, static_cast<int>(hits_.size()));
        items.push_back(item);
        hits_.push_back(std::move(hit));
    }
    List1->addTopLevelItems(items);
    if (first && List1->topLevelItemCount() > 0)
        List1->setCurrentItem(List1->topLevelItem(0));
    Label1->setText(QStringLiteral("検索中… %1 件").arg(hits_.size()));
}

void frmSearch::Finish(const std::shared_ptr<Run>& run, StoreSearchSummary summary)
{
    if (run != run_)
        return;
    run_.reset();
    QString text;
    if (hits_.empty())
        text = QStringLiteral("「%1」は見つかりませんでした").arg(ToQt(searchedText_));
    else if (hits_.size() >= static_cast<std::size_t>(kMaxHits))
        text = QStringLiteral("最初の %1 件を表示しています。言葉を足して絞り込んでください").arg(kMaxHits);
    else
        text = QStringLiteral("%1 件見つかりました。選んで Enter かダブルクリックで表示します").arg(hits_.size());
    if (summary.pagesSkipped > 0)
        text += QStringLiteral("（読めなかったページ %1 件）").arg(summary.pagesSkipped);
    Label1->setText(text);
}

void frmSearch::ChooseHit()
{
    const QTreeWidgetItem* item = List1->currentItem();
    if (item == nullptr)
        return;
    const int index = item->data(0, Qt::UserRole).toInt();
    if (index < 0 || static_cast<std::size_t>(index) >= hits_.size())
        return;
    showHit_(hits_[static_cast<std::size_t>(index)], searchedText_);
}

void frmSearch::SaveChoices()
{
    WriteSetting(settings_, SettingKey::SearchText, Text1->text().toStdString());
    WriteSettingTruth(settings_, SettingKey::SearchAllRegions, Option1[1]->isChecked());
}

void frmSearch::done(int result)
{
    StopSearch();
    SaveChoices();
    QDialog::done(result);
}

}  // namespace sorenta
