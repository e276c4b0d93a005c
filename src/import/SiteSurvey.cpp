#include "import/SiteSurvey.h"

#include "import/PageTextLength.h"
#include "model/SiteAddress.h"

#include <optional>
#include <vector>

namespace sorenta {

SurveyResult RunSiteSurvey(const SettingsFile& settings, const Clock& clock, RegionIndex region,
                           const std::function<void(const std::string& progress)>& onProgress,
                           HttpOptions httpOptions)
{
    const Date today = clock.Today();
    const Date from = today.AddDays(-15);
    const Date to = today.AddDays(15);
    std::vector<Date> days;
    for (Date day = from; day <= to; day = day.AddDays(1))
        days.push_back(day);

    // The probes run side by side; they are judged, and reported, in date order.
    HttpClient http(std::move(httpOptions));
    std::vector<HttpTransfer> probes(days.size());
    for (std::size_t i = 0; i < days.size(); ++i) {
        probes[i].address = SitePageAddress(settings, region, days[i], 5);
        probes[i].sink = [](std::string_view) { return true; };
    }
    auto progress = [&](std::size_t i) {
        if (onProgress)
            onProgress(days[i].ToText() + "を調査中");
    };

    SurveyResult result;
    std::optional<Date> firstOffered;
    std::optional<Date> lastOffered;
    std::size_t reported = 0;
    if (!days.empty())
        progress(0);
    http.Perform(probes, [&](std::size_t i) {
        const HttpResponse& response = probes[i].response;
        if (IsWebAddress(probes[i].address) && !IsSiteAnswer(response)) {
            result.failed = true;
            result.detail = DescribeFailure(probes[i].address, response);
            return false;
        }
        const std::size_t length = IsWebAddress(probes[i].address) ? response.bodyBytes : 0;
        if (length > kOfferedPageLength) {
            if (!firstOffered)
                firstOffered = days[i];
            lastOffered = days[i];
        }
        reported = i + 1;
        if (reported < days.size())
            progress(reported);
        return true;
    });
    if (result.failed)
        return result;
    result.report = (firstOffered ? firstOffered->ToText() : std::string()) + "から\r\n"
        + (lastOffered ? lastOffered->ToText() : std::string()) + "まであります";
    return result;
}

}  // namespace sorenta
