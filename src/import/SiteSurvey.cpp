/*
 * Finds the first and last day around today for which the site offers a listing. It builds one
 * probe per day that has a web address, runs them together, and judges each in the completion
 * callback by its body length. The callback also moves the progress reports forward and records a
 * failure, which ends the survey without a report.
 */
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
    // Both ends are included, which makes 31 days.
    for (Date day = from; day <= to; day = day.AddDays(1))
        days.push_back(day);

    // The probes run side by side; they are judged, and reported, in date order. An address that is
    // not a web address has length 0 and is not asked for.
    HttpClient http(std::move(httpOptions));
    std::vector<HttpTransfer> probes;
    // Skipped days have no probe, so probe k need not be day k; this maps a probe back to its day.
    std::vector<std::size_t> dayOfProbe;
    for (std::size_t i = 0; i < days.size(); ++i) {
        std::string address = SitePageAddress(settings, region, days[i], 5);
        if (!IsWebAddress(address))
            continue;
        probes.emplace_back();
        probes.back().address = std::move(address);
        probes.back().sink = [](std::string_view) { return true; };
        dayOfProbe.push_back(i);
    }

    SurveyResult result;
    std::optional<Date> firstOffered;
    std::optional<Date> lastOffered;
    // A day's progress text is given before its probe is waited for.
    std::size_t announced = 0;
    // The shared counter makes sure no day is announced twice, however often this is called.
    auto announceUpTo = [&](std::size_t day) {
        for (; announced <= day && announced < days.size(); ++announced)
            if (onProgress)
                onProgress(days[announced].ToText() + "を調査中");
    };
    // Days skipped before a probe are announced along with it: if probe 0 belongs to day 3, days 0
    // to 3 are reported. Past the last probe, all remaining days are.
    auto announceUpToProbe = [&](std::size_t k) { announceUpTo(k < probes.size() ? dayOfProbe[k] : days.size()); };
    announceUpToProbe(0);
    http.Perform(probes, [&](std::size_t k) {
        const std::size_t day = dayOfProbe[k];
        const HttpResponse& response = probes[k].response;
        if (!IsSiteAnswer(response)) {
            result.failed = true;
            result.detail = DescribeFailure(probes[k].address, response);
            return false;
        }
        // Strictly longer: a page of exactly 20000 bytes does not count here, one of 20001 does.
        if (response.bodyBytes > kOfferedPageLength) {
            // Relies on the date order of the callbacks: the first hit is kept, while each later
            // one replaces lastOffered. Gaps between them do not show in the report.
            if (!firstOffered)
                firstOffered = days[day];
            lastOffered = days[day];
        }
        announceUpToProbe(k + 1);
        return true;
    });
    if (result.failed)
        return result;
    // When no day is offered, both dates are left empty and the fixed words remain.
    result.report = (firstOffered ? firstOffered->ToText() : std::string()) + "から\r\n"
        + (lastOffered ? lastOffered->ToText() : std::string()) + "まであります";
    return result;
}

}  // namespace sorenta
