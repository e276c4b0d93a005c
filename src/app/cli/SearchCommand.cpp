// search: every cell of the stored pages whose text holds the query, one line a hit.
#include "app/cli/ArgumentParsers.h"
#include "app/cli/CommandHandlers.h"
#include "model/ListingStore.h"
#include "model/SearchText.h"
#include "store/StoreSearch.h"
#include "text/Utf8.h"

#include <cstdio>
#include <ostream>

namespace sorenta::cli {

// Checks the whole command line before searching, then prints each hit as the search reports it.
// Returns 0 if there were hits and 1 if there were none.
int RunSearch(CliContext& context, const Arguments& arguments)
{
    StoreSearchRequest request;
    std::optional<std::string> text;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // After a bare "--" nothing counts as an option, so "search -- --abc" looks for the text
        // "--abc".
        const bool option = !optionsEnded && argument.starts_with("--");
        if (option && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (option) {
            if (argument != "--region" && argument != "--from" && argument != "--to")
                throw UsageError("search: 不明なオプションです: " + argument);
            if (i + 1 >= arguments.size())
                throw UsageError(argument + " には値を指定してください");
            const std::string& value = arguments[++i];
            if (argument == "--region")
                request.region = ParseRegionArgument(value);
            else if (argument == "--from")
                request.from = ParseDateArgument(value);
            else
                request.to = ParseDateArgument(value);
            continue;
        }
        // Tests whether a TEXT was given, not whether it is empty, so a second one is refused even
        // after an empty first.
        if (text)
            throw UsageError("search に指定できる TEXT は一つです（空白を含むときは引用符で囲む）");
        text = argument;
    }
    // Comes before the folding, so malformed bytes get a message of their own and never reach
    // FoldQuery.
    if (text && !IsValidUtf8(*text))
        throw UsageError("検索する言葉が UTF-8 の文字になっていません（端末の文字コードを UTF-8 にしてください）");
    // Covers both a missing TEXT and one with nothing left to look for after folding.
    if (!text || FoldQuery(*text).empty())
        throw UsageError("search には空白だけでない TEXT を指定してください");
    if (request.from && request.to && *request.to < *request.from)
        throw UsageError("--to の日付が --from より前です");
    request.text = *text;

    // SearchStore takes a flag to watch, but nothing sets this one, so the search runs to its end.
    const std::atomic<bool> never{false};
    const StoreSearchSummary summary = SearchStore(
        HtmlFolder(context.programFolder), request,
        [&](const SearchHit& hit) {
            char hour[8];
            // Hours are padded to two digits to keep the columns even: 5 is printed "05".
            std::snprintf(hour, sizeof hour, "%02d", hit.hour);
            context.out << hit.date.ToText() << ' ' << hour << ' ' << RegionAt(hit.region).DisplayName << ' '
                        << hit.cellText << '\n';
        },
        never);
    // Sends the hits out before the notes below, so that on a terminal the notes come last.
    context.out.flush();
    // Left-out hits and skipped pages are only reported; the status depends on the hits alone.
    if (summary.hitsLeftOut > 0)
        context.err << "search: 一日の一致が多すぎるため " << summary.hitsLeftOut << " 件を省きました。言葉を足して絞り込んでください\n";
    if (summary.pagesSkipped > 0)
        context.err << "search: " << summary.pagesSkipped << " 個のページは全体を読めなかったため除きました\n";
    return summary.hits > 0 ? 0 : 1;
}

}  // namespace sorenta::cli
