#pragma once

#include "net/HttpClient.h"

#include <cstddef>
#include <optional>
#include <string>

namespace sorenta {

// A slot page at least this long is offered by the site (the day import); the survey wants more.
inline constexpr std::size_t kOfferedPageLength = 20000;

// The length of the page at the address, in bytes of the body as the site sends it (a character the
// site encodes in two bytes counts twice). 0 for an address that is not a web address. Nothing when
// the site could not be asked: a transport failure, or a server error (status 500 and above), which
// is not a page of the site. Any other status is a page: a "not found" page is just a short one.
// failureDetail, when given, receives what went wrong.
std::optional<std::size_t> PageTextLength(HttpClient& http, const std::string& address,
                                          std::string* failureDetail = nullptr);

// "address: what went wrong" for a response that is not an answer of the site.
std::string DescribeFailure(const std::string& address, const HttpResponse& response);

// Whether a response is an answer of the site (see above) rather than a failure to ask it.
bool IsSiteAnswer(const HttpResponse& response);

}  // namespace sorenta
