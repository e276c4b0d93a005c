/*
 * Searches the stored pages for a text in a background worker and fills a list with the hits while
 * the search is still going on. StartSearch makes one Run object, shared by the window and its
 * worker; the worker sends batches to AddHits and ends with Finish or Fail, which let go of the
 * run. Each batch listed also starts a lookup on a separate thread pool, which fills the last
 * column later through ShowProgrammes. AddHits, Finish and Fail compare the run they are given
 * with run_, so what a replaced search still delivers is dropped. The same text and region choice
 * can also be stored as a notice rule.
 */
#include "dialogs/frmSearch.h"

#include "model/ListingStore.h"
#include "model/SearchText.h"
#include "model/SettingsKeys.h"
#include "model/ViewerState.h"
#include "programmes/ProgrammeSpot.h"
#include "qtkit/AsyncTask.h"
#include "qtkit/JapaneseUiFont.h"
#include "rules/RuleBook.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>
#include <mutex>

namespace sorenta {

namespace {

QString ToQt(const std::string& utf8) { return QString::fromStdString(utf8); }

// Hits go to the window in batches: one a date, or this many, whichever comes first.
constexpr std::size_t kBatchSize = 200;

QString DateWithWeekday(const Date& date) { return ToQt(date.ToText() + "(" + WeekdayName(date.Weekday()) + ")"); }

// Items are created with four texts (columns 0 to 3), so this fifth column stays blank until
// ShowProgrammes fills it.
constexpr int kProgrammeColumn = 4;

// "25:30 Ａテレビ": the start on the clock of the broadcast day (24..28 for the next morning).
QString ProgrammeLine(const Programme& programme)
{
    // Counted from midnight of the broadcast date, not of the calendar date: a start at 01:30 the
    // next morning is 1440 + 90 = 1530 minutes, and 1530 / 60 = 25 with 30 left over gives
    // "25:30".
    const long long minutes = MinutesSinceEpoch(programme.start) - MinutesSinceEpoch(DateTime{programme.broadcastDate, 0, 0});
    return QStringLiteral("%1:%2 ").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0')) + ToQt(programme.channel);
}

}  // namespace

// One search, shared with its worker: the cancel flag, and the window its deliveries go to until the
// window stops the search (the worker may run on for a moment, and nobody waits for it).
struct frmSearch::Run {
    // Read by SearchStore in the worker and set from either side: by StopSearch, or by the worker
    // itself once kMaxHits is reached. Hence atomic.
    std::atomic<bool> cancel{false};
    // The window stopped the search (cancel is also set when the search has found enough).
    std::atomic<bool> stopped{false};
    // Guards window between Deliver in a worker and StopSearch, which clears it.
    std::mutex lock;
    frmSearch* window = nullptr;

    // The lock is held over both the check and the hand-over, so StopSearch cannot clear the
    // pointer between them. A function already handed over may still run after a stop, which is
    // why each one tests window again before using it.
    template <typename Function>
    void Deliver(Function function)
    {
        const std::lock_guard<std::mutex> held(lock);
        if (window != nullptr)
            AsyncTask::Deliver(window, std::move(function));
    }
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

    queryEdit_ = new QLineEdit(this);
    queryEdit_->setObjectName(QStringLiteral("queryEdit"));
    queryEdit_->setPlaceholderText(QStringLiteral("番組名や出演者の名前"));
    queryEdit_->setText(ToQt(ReadSettingText(settings_, SettingKey::SearchText)));
    searchButton_ = new QPushButton(QStringLiteral("検索"), this);
    searchButton_->setObjectName(QStringLiteral("searchButton"));
    // Enter in the hit list chooses a hit; it must not press a button.
    searchButton_->setAutoDefault(false);
    chosenRegionOption_ = new QRadioButton(QStringLiteral("選択中の地域"), this);
    chosenRegionOption_->setObjectName(QStringLiteral("chosenRegionOption"));
    allRegionsOption_ = new QRadioButton(QStringLiteral("全地域"), this);
    allRegionsOption_->setObjectName(QStringLiteral("allRegionsOption"));
    (ReadSettingTruth(settings_, SettingKey::SearchAllRegions) ? allRegionsOption_ : chosenRegionOption_)->setChecked(true);
    noticeRuleButton_ = new QPushButton(QStringLiteral("この条件で通知"), this);
    noticeRuleButton_->setObjectName(QStringLiteral("noticeRuleButton"));
    noticeRuleButton_->setToolTip(QStringLiteral("この言葉（と地域）の番組が取込みで新しく見つかったら知らせます"));
    noticeRuleButton_->setAutoDefault(false);

    hitList_ = new QTreeWidget(this);
    hitList_->setObjectName(QStringLiteral("hitList"));
    hitList_->setHeaderLabels({QStringLiteral("日付"), QStringLiteral("時"), QStringLiteral("地域"), QStringLiteral("番組"),
                               QStringLiteral("放送")});
    hitList_->setRootIsDecorated(false);
    hitList_->setUniformRowHeights(true);
    hitList_->setAllColumnsShowFocus(true);
    hitList_->header()->setStretchLastSection(true);
    hitList_->setColumnWidth(0, 120);
    hitList_->setColumnWidth(1, 44);
    hitList_->setColumnWidth(2, 70);
    hitList_->setColumnWidth(3, 400);
    // One thread, so batches are looked up one after another in the order they were listed, apart
    // from the global pool that runs the search itself.
    programmeReader_.setMaxThreadCount(1);
    statusLabel_ = new QLabel(this);
    statusLabel_->setObjectName(QStringLiteral("statusLabel"));
    statusLabel_->setWordWrap(true);

    auto* query = new QHBoxLayout;
    query->addWidget(queryEdit_, 1);
    query->addWidget(searchButton_);
    auto* scope = new QHBoxLayout;
    scope->addWidget(chosenRegionOption_);
    scope->addWidget(allRegionsOption_);
    scope->addStretch(1);
    scope->addWidget(noticeRuleButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(query);
    layout->addLayout(scope);
    layout->addWidget(hitList_, 1);
    layout->addWidget(statusLabel_);

    connect(queryEdit_, &QLineEdit::returnPressed, this, [this] { StartSearch(); });
    connect(searchButton_, &QPushButton::clicked, this, [this] { StartSearch(); });
    connect(hitList_, &QTreeWidget::itemActivated, this, [this] { ChooseHit(); });
    connect(noticeRuleButton_, &QPushButton::clicked, this, [this] { AddNoticeRule(); });
}

// Cuts a running search off from the window while the members are still intact.
frmSearch::~frmSearch() { StopSearch(); }

// run_ is set from StartSearch until Finish, Fail or StopSearch resets it. Programme lookups may
// still be going on after that.
bool frmSearch::IsSearching() const { return run_ != nullptr; }

void frmSearch::StopSearch()
{
    // Callers need not know whether a search is running; without one this does nothing.
    if (run_ == nullptr)
        return;
    // The worker notices within a page; nothing it finds from now on reaches the window.
    run_->cancel = true;
    // Set apart from cancel because the programme lookups watch only this flag: reaching kMaxHits
    // must not keep the hits already listed from getting their programme.
    run_->stopped = true;
    {
        const std::lock_guard<std::mutex> held(run_->lock);
        run_->window = nullptr;
    }
    run_.reset();
}

void frmSearch::StartSearch()
{
    // The old run is let go before the list and hits_ are cleared, so a late batch of it cannot
    // land among the new hits.
    StopSearch();
    SaveChoices();
    hitList_->clear();
    hits_.clear();
    searchedText_ = queryEdit_->text().toStdString();
    // Tests the folded text, so input that is not empty but folds to nothing is refused as well.
    // By now the choices are saved and the old hits are gone.
    if (FoldQuery(searchedText_).empty()) {
        statusLabel_->setText(QStringLiteral("探す言葉を入れてください"));
        return;
    }
    StoreSearchRequest request;
    request.text = searchedText_;
    // Region 0 means that none is chosen. For all regions, request.region keeps its default.
    if (chosenRegionOption_->isChecked()) {
        request.region = chosenRegion_();
        if (request.region == 0) {
            statusLabel_->setText(QStringLiteral("放送地域が選ばれていません。「全地域」で探すか、先に地域を選んでください"));
            return;
        }
    }
    statusLabel_->setText(QStringLiteral("検索中…"));
    auto run = std::make_shared<Run>();
    // Window and run_ are both set before the worker starts, since its first delivery needs the
    // one and AddHits compares with the other.
    run->window = this;
    run_ = run;
    const std::filesystem::path html = HtmlFolder(programFolder_);
    // Nobody waits for the worker: it holds what it needs, and reaches the window through the run.
    (void)QtConcurrent::run([run, html, request] {
        std::vector<SearchHit> batch;
        int found = 0;
        // Moves the batch into the delivered function, then clears it, because a moved-from vector
        // is not guaranteed to be empty. An empty batch sends nothing, so calling this at the end
        // is harmless.
        const auto flush = [&] {
            if (!batch.empty())
                run->Deliver([run, hits = std::move(batch)]() mutable {
                    if (run->window != nullptr)
                        run->window->AddHits(run, std::move(hits));
                });
            batch.clear();
        };
        StoreSearchSummary summary;
        try {
            summary = SearchStore(
                html, request,
                [&](const SearchHit& hit) {
                    // Tested before the new hit is added, so a batch never mixes dates: the 201st
                    // hit of one date first sends the 200 before it, and the first hit of another
                    // date sends whatever has gathered.
                    if (!batch.empty() && (batch.back().date != hit.date || batch.size() >= kBatchSize))
                        flush();
                    batch.push_back(hit);
                    // Ends the search through its own cancel flag. stopped stays false, so the
                    // batches found so far are still delivered and Finish still reports.
                    if (++found >= kMaxHits)
                        run->cancel = true;
                },
                run->cancel);
        } catch (...) {
            // The hits found before stay listed; the window no longer shows the search as running.
            flush();
            // The failure text is made here, inside the handler, because std::current_exception
            // gives the exception only while it is being handled.
            run->Deliver([run, error = AsyncTask::FailureText(std::current_exception())] {
                if (run->window != nullptr)
                    run->window->Fail(run, error);
            });
            return;
        }
        // The last batch must go before Finish: Finish resets run_, and AddHits would then turn
        // the batch away as belonging to another run.
        flush();
        run->Deliver([run, summary] {
            if (run->window != nullptr)
                run->window->Finish(run, summary);
        });
    });
}

// Setting the text does not start a search by itself, as only Enter and the button are connected.
// The region choice stays as it is in the window.
void frmSearch::SearchFor(const QString& text)
{
    queryEdit_->setText(text);
    StartSearch();
}

void frmSearch::AddHits(const std::shared_ptr<Run>& run, std::vector<SearchHit> hits)
{
    if (run != run_)
        return;
    // Taken before hits_ grows. Only the first batch selects a row, so later ones do not move the
    // user's selection.
    const bool first = hits_.empty();
    QList<QTreeWidgetItem*> items;
    for (SearchHit& hit : hits) {
        auto* item = new QTreeWidgetItem({DateWithWeekday(hit.date), QStringLiteral("%1時").arg(hit.hour),
                                          ToQt(std::string(RegionAt(hit.region).DisplayName)), ToQt(hit.cellText)});
        // The item carries its index in hits_, by which ChooseHit finds the hit again.
        item->setData(0, Qt::UserRole, static_cast<int>(hits_.size()));
        items.push_back(item);
        hits_.push_back(std::move(hit));
    }
    hitList_->addTopLevelItems(items);
    // Index of the first hit of this batch: with 200 hits listed and 50 new ones, 250 - 50 = 200.
    // The lookup gets copies of the hits, because hits_ can grow and move its elements while the
    // reader works.
    const std::size_t from = hits_.size() - static_cast<std::size_t>(items.size());
    FindProgrammes(run, from, std::vector<SearchHit>(hits_.begin() + static_cast<std::ptrdiff_t>(from), hits_.end()));
    if (first && hitList_->topLevelItemCount() > 0)
        hitList_->setCurrentItem(hitList_->topLevelItem(0));
    statusLabel_->setText(QStringLiteral("検索中… %1 件").arg(hits_.size()));
}

void frmSearch::FindProgrammes(const std::shared_ptr<Run>& run, std::size_t first, std::vector<SearchHit> hits)
{
    (void)QtConcurrent::run(&programmeReader_, [run, first, hits = std::move(hits), folder = programFolder_, settings = settings_] {
        // Batches of a stopped search that still wait in the pool end here without reading a page.
        if (run->stopped)
            return;
        // The hits of one batch are of one date: a few pages, each read once.
        std::map<std::string, std::vector<Programme>> pages;
        std::vector<std::pair<std::size_t, QString>> lines;
        for (std::size_t i = 0; i < hits.size() && !run->stopped; ++i) {
            auto page = pages.find(hits[i].pageName);
            if (page == pages.end()) {
                std::optional<ProgrammePage> read = ReadStoredPageProgrammes(folder, settings, hits[i].pageName);
                // A page that could not be read is kept as an empty list, so further hits on it do
                // not try to read it again; their programme column stays blank.
                page = pages.emplace(hits[i].pageName, read ? std::move(read->programmes) : std::vector<Programme>()).first;
            }
            // The line is paired with the row first + i. A hit with no matching programme adds
            // none.
            if (const Programme* programme = ProgrammeOfHit(page->second, hits[i].cell, hits[i].matchText))
                lines.emplace_back(first + i, ProgrammeLine(*programme));
        }
        if (!lines.empty())
            run->Deliver([run, lines = std::move(lines)] {
                if (run->window != nullptr)
                    run->window->ShowProgrammes(run, lines);
            });
    });
}

void frmSearch::ShowProgrammes(const std::shared_ptr<Run>& run, const std::vector<std::pair<std::size_t, QString>>& lines)
{
    // Lines may arrive after Finish has reset run_, so comparing with run_ as AddHits does would
    // lose them; the stopped flag is tested instead.
    if (run->stopped)
        return;
    // The index in hits_ is used directly as the row. This holds because rows are appended in the
    // order of hits_ and the list is not sorted; sorting it would put lines on the wrong rows.
    for (const auto& [index, line] : lines)
        if (QTreeWidgetItem* item = hitList_->topLevelItem(static_cast<int>(index)))
            item->setText(kProgrammeColumn, line);
}

void frmSearch::Finish(const std::shared_ptr<Run>& run, StoreSearchSummary summary)
{
    if (run != run_)
        return;
    run_.reset();
    QString text;
    // Tests for "at least" kMaxHits, since the worker only asks for the end at that count and a
    // few more hits may come before SearchStore notices.
    if (hits_.empty())
        text = QStringLiteral("「%1」は見つかりませんでした").arg(ToQt(searchedText_));
    else if (hits_.size() >= static_cast<std::size_t>(kMaxHits))
        text = QStringLiteral("最初の %1 件を表示しています。言葉を足して絞り込んでください").arg(kMaxHits);
    else
        text = QStringLiteral("%1 件見つかりました。選んで Enter かダブルクリックで表示します").arg(hits_.size());
    // Hits left out and unreadable pages are added to whichever text was chosen, so they are also
    // reported when nothing was found.
    if (summary.hitsLeftOut > 0)
        text += QStringLiteral("（一日の一致が多すぎるため %1 件を省きました）").arg(summary.hitsLeftOut);
    if (summary.pagesSkipped > 0)
        text += QStringLiteral("（読めなかったページ %1 件）").arg(summary.pagesSkipped);
    statusLabel_->setText(text);
}

void frmSearch::Fail(const std::shared_ptr<Run>& run, const std::string& error)
{
    if (run != run_)
        return;
    // Hits already listed stay and can still be chosen; only the run is let go.
    run_.reset();
    statusLabel_->setText(QStringLiteral("検索を続けられませんでした（%1）").arg(ToQt(error)));
}

void frmSearch::ChooseHit()
{
    const QTreeWidgetItem* item = hitList_->currentItem();
    if (item == nullptr)
        return;
    const int index = item->data(0, Qt::UserRole).toInt();
    if (index < 0 || static_cast<std::size_t>(index) >= hits_.size())
        return;
    // Passes the text that was searched, not what the box holds now, as the user may have typed on
    // since. A text returned replaces the status; an empty one leaves it.
    const QString waiting = showHit_(hits_[static_cast<std::size_t>(index)], searchedText_);
    if (!waiting.isEmpty())
        statusLabel_->setText(waiting);
}

// Called when a search starts and when the window closes, so the constructor can restore both
// choices next time.
void frmSearch::SaveChoices()
{
    WriteSetting(settings_, SettingKey::SearchText, queryEdit_->text().toStdString());
    WriteSettingTruth(settings_, SettingKey::SearchAllRegions, allRegionsOption_->isChecked());
}

void frmSearch::AddNoticeRule()
{
    KeywordRule rule;
    // Trimmed, unlike the search text, so that blanks around the words do not make a second rule
    // of the same text.
    rule.text = queryEdit_->text().trimmed().toStdString();
    if (FoldQuery(rule.text).empty()) {
        statusLabel_->setText(QStringLiteral("通知の条件にする言葉を入れてください"));
        return;
    }
    if (chosenRegionOption_->isChecked()) {
        const RegionIndex region = chosenRegion_();
        if (region == 0) {
            statusLabel_->setText(QStringLiteral("放送地域が選ばれていません。「全地域」にするか、先に地域を選んでください"));
            return;
        }
        // With all regions chosen, rule.regions is left empty.
        rule.regions = {region};
    }
    // The rules are read from the settings each time, so one added elsewhere since counts as a
    // duplicate too.
    for (const StoredRule& stored : ReadKeywordRules(settings_)) {
        if (stored.rule == rule) {
            statusLabel_->setText(QStringLiteral("同じ通知の条件がすでにあります: %1").arg(ToQt(DescribeRule(rule))));
            return;
        }
    }
    switch (AddKeywordRule(settings_, rule)) {
    case RuleWrite::Done:
        statusLabel_->setText(
            QStringLiteral("通知の条件に加えました: %1。取込みで新しく見つかると「通知」に出ます").arg(ToQt(DescribeRule(rule))));
        // Emitted only once the rule is written; the refusals above and the failures below send no
        // signal.
        emit ruleAdded();
        return;
    case RuleWrite::TooLong:
        statusLabel_->setText(QStringLiteral("言葉が長すぎて通知の条件にできません"));
        return;
    // Leaves the switch for the message below it, which names the settings file; the other two
    // cases return.
    case RuleWrite::Failed:
        break;
    }
    statusLabel_->setText(QStringLiteral("設定ファイルに書けませんでした: %1").arg(ToQt(settings_.Path().string())));
}

void frmSearch::done(int result)
{
    // QDialog brings accept, reject and Esc through here, so closing by any of them stops the
    // search and saves the choices.
    StopSearch();
    SaveChoices();
    QDialog::done(result);
}

}  // namespace sorenta
