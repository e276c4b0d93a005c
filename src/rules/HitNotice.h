#pragma once

#include "rules/RuleCheck.h"

#include <string>
#include <string_view>
#include <vector>

namespace sorenta {

// What a desktop notice says: a title line and a few lines below it.
struct NoticeText {
    std::string summary;
    std::string body;
};

// One line a hit: "12/24(木) 20:00 NHK総合 ドラマ名 [東京]".
std::string HitLine(const Programme& programme);

// The notice of one check's new hits: "3 件の番組が見つかりました" and the first titles.
NoticeText NoticeForHits(const std::vector<RuleHit>& hits);

// The notice of an import that failed, so that a run of the daily timer is never silent.
NoticeText NoticeForFailedImport(std::string_view message);

}  // namespace sorenta
