#pragma once

#include "HttpServer.h"
#include "SiteOptions.h"

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace sorenta::site {

// The site's addresses: slot pages, images, weather and news pages; with the request log in front.
// Thread-safe.
class ListingsSite {
public:
    explicit ListingsSite(SiteOptions options);
    ~ListingsSite();
    ListingsSite(const ListingsSite&) = delete;
    ListingsSite& operator=(const ListingsSite&) = delete;

    HttpReply Handle(const HttpRequest& request);
    // What a path gets from a healthy site.
    HttpReply Answer(std::string_view path) const;

private:
    HttpReply SlotPageReply(std::string_view path) const;
    HttpReply ProgrammeReply(std::string_view path) const;
    HttpReply ReservationReply(std::string_view path) const;
    std::optional<Date> OfferedDay(int month, int dayOfMonth) const;
    void Log(std::string_view path);

    SiteOptions options_;
    std::set<std::string, std::less<>> images_;
    int logFd_ = -1;
};

// Every image path the site serves (logos, marks, weather icons, its own pictures).
std::set<std::string, std::less<>> SiteImagePaths();

}  // namespace sorenta::site
