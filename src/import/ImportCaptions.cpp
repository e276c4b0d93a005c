/*
 * Builds the two progress captions from one shared head, so region and day read alike in both and
 * only the ending tells surveying from editing.
 */
#include "import/ImportCaptions.h"

namespace sorenta {

namespace {

std::string CaptionHead(RegionIndex region, const Date& day)
{
    return " " + std::string(RegionAt(region).DisplayName) + "\r\n " + day.ToText();
}

}  // namespace

std::string SurveyingCaption(RegionIndex region, const Date& day) { return CaptionHead(region, day) + "を調査中"; }

std::string EditingCaption(RegionIndex region, const Date& day, int startHour)
{
    return CaptionHead(region, day) + "-" + std::to_string(startHour) + "を編集中";
}

}  // namespace sorenta
