/*
 * Measures a page by fetching it and counting its body, and separates answers of the site from
 * failures to ask it. The other functions here supply that test and the failure text.
 */
#include "import/PageTextLength.h"

#include "model/SiteAddress.h"

#include <vector>

namespace sorenta {

// A completed 404 is an answer; a completed 503 is not.
bool IsSiteAnswer(const HttpResponse& response) { return response.completed && response.status < 500; }

std::string DescribeFailure(const std::string& address, const HttpResponse& response)
{
    // The status is reported only for a completed response; otherwise the transport's error text
    // is used.
    if (!response.completed)
        return address + ": " + response.error;
    return address + ": HTTP ステータス " + std::to_string(response.status);
}

std::optional<std::size_t> PageTextLength(HttpClient& http, const std::string& address, std::string* failureDetail)
{
    if (!IsWebAddress(address))
        return 0;
    // Only the length matters, so the body is counted, not kept.
    std::vector<HttpTransfer> transfers(1);
    transfers[0].address = address;
    transfers[0].sink = [](std::string_view) { return true; };
    http.Perform(transfers);
    const HttpResponse& response = transfers[0].response;
    // Tested before the length is used, so the byte count of a failed transfer is never taken for
    // a page length.
    if (!IsSiteAnswer(response)) {
        if (failureDetail != nullptr)
            *failureDetail = DescribeFailure(address, response);
        return std::nullopt;
    }
    return response.bodyBytes;
}

}  // namespace sorenta
