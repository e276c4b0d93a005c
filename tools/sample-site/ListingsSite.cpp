/*
 * Turns a request path into a reply. Handle writes the path to the log and passes it to Answer,
 * which picks a page by prefix; the longer address forms go to helpers that check each field
 * before converting or using it. Whatever fails to parse, or names a day, region or programme that
 * is not offered, ends in the same 404 page. The options and image set are filled in the
 * constructor and only read afterwards, which lets connection threads share one object without a
 * lock.
 */
#include "ListingsSite.h"

#include "GifImage.h"
#include "InfoPages.h"
#include "ProgrammePage.h"
#include "Programmes.h"
#include "SlotPage.h"
#include "model/Region.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace sorenta::site {

namespace {

// The reply keeps its default content type, which says Shift_JIS, so the body must already be
// converted.
HttpReply Html(std::string body, int status = 200)
{
    HttpReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

// Empty text counts as not numeric, so a missing field is refused along with a malformed one.
bool AllDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Has no overflow or character check: callers test with AllDigits first and pass four digits at
// most.
int ToNumber(std::string_view digits)
{
    int value = 0;
    for (char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

// Indices start at 1, which leaves 0 free to mean that no region has this code.
RegionIndex RegionOfCode(std::string_view code)
{
    for (RegionIndex index = 1; index <= kRegionCount; ++index)
        if (RegionAt(index).SiteCode == code)
            return index;
    return 0;
}

}  // namespace

// The transparent comparator lets Answer look up a string_view without building a string.
std::set<std::string, std::less<>> SiteImagePaths()
{
    std::set<std::string, std::less<>> paths;
    // A logo used in several regions is stored once, as the set drops duplicates.
    for (RegionIndex region = 1; region <= kRegionCount; ++region)
        for (const Channel& channel : ChannelsOf(region))
            paths.insert(channel.logoPath);
    for (const MarkImage& mark : ProgrammeMarks())
        paths.insert(std::string(mark.path));
    for (std::string_view path : {kEarlySlotImage, kLateSlotImage, kMorningCaseImage, kEveningCaseImage})
        paths.insert(std::string(path));
    // These names must cover each icon that WeatherOf can choose.
    for (std::string_view name : {"hare", "kumori", "ame", "yuki"})
        paths.insert("/images/weather/" + std::string(name) + ".gif");
    paths.insert("/images/logo.gif");
    paths.insert("/images/banner.gif");
    return paths;
}

// Without a log file name the descriptor stays -1 and logging is off. If the open fails the
// constructor throws, and there is no descriptor to release.
ListingsSite::ListingsSite(SiteOptions options)
    : options_(std::move(options)), images_(SiteImagePaths())
{
    if (!options_.logFile.empty()) {
        // O_APPEND keeps earlier lines and puts each write at the current end; O_CLOEXEC closes
        // the descriptor in any program started by exec.
        logFd_ = open(options_.logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (logFd_ < 0)
            throw std::runtime_error("cannot open the log " + options_.logFile.string() + ": " + std::strerror(errno));
    }
}

ListingsSite::~ListingsSite()
{
    if (logFd_ >= 0)
        close(logFd_);
}

void ListingsSite::Log(std::string_view path)
{
    if (logFd_ < 0)
        return;
    // One write per line on an append-only descriptor: lines of parallel requests never mix.
    std::string line(path);
    line += '\n';
    // The result is dropped on purpose: a failed write loses a log line but does not stop the
    // reply.
    [[maybe_unused]] const ssize_t written = write(logFd_, line.data(), line.size());
}

// Logging comes first, so paths that end in a 404 are recorded too.
HttpReply ListingsSite::Handle(const HttpRequest& request)
{
    Log(request.path);
    return Answer(request.path);
}

HttpReply ListingsSite::SlotPageReply(std::string_view path) const
{
    // /tables/MMDD/GBS/{code}/{HH}.html or {HH}i.html
    constexpr std::string_view kPrefix = "/tables/";
    const std::string_view rest = path.substr(kPrefix.size());
    // For 0409/GBS/{code}/05.html the digits fill positions 0 to 3, /GBS/ fills 4 to 8 and the
    // code starts at 9. The length test runs first, so the later cuts stay inside the text.
    if (rest.size() < 10 || !AllDigits(rest.substr(0, 4)) || rest.substr(4, 5) != "/GBS/")
        return Html(NotFoundPage(path), 404);
    const int month = ToNumber(rest.substr(0, 2));
    const int dayOfMonth = ToNumber(rest.substr(2, 2));
    const std::string_view tail = rest.substr(9);
    const std::size_t slash = tail.find('/');
    if (slash == std::string_view::npos)
        return Html(NotFoundPage(path), 404);
    const std::string_view code = tail.substr(0, slash);
    std::string_view file = tail.substr(slash + 1);
    bool reservationLinks = false;
    // This suffix must be tested first, because a name ending in i.html also ends in .html and
    // would leave 05i, which is not a number.
    if (file.ends_with("i.html")) {
        reservationLinks = true;
        file.remove_suffix(6);
    } else if (file.ends_with(".html")) {
        file.remove_suffix(5);
    } else {
        return Html(NotFoundPage(path), 404);
    }
    if (file.size() != 2 || !AllDigits(file))
        return Html(NotFoundPage(path), 404);
    const int startHour = ToNumber(file);
    // Accepts 5, 9, 13, 17, 21 and 25, where 25 is one in the morning after midnight. Hour 7 fails
    // because (7 - 5) % 4 is 2.
    if (startHour < 5 || startHour > 25 || (startHour - 5) % 4 != 0)
        return Html(NotFoundPage(path), 404);
    const RegionIndex region = RegionOfCode(code);
    const std::optional<Date> day = OfferedDay(month, dayOfMonth);
    if (region == 0 || !day)
        return Html(NotFoundPage(path), 404);
    const SlotPageKey key{region, *day, startHour, reservationLinks};
    // The probe length replaces only the 5 o'clock page, with or without reservation links; other
    // slots stay normal.
    if (startHour == 5 && options_.probeLength)
        return Html(SlotPageOfLength(key, *options_.probeLength));
    return Html(SlotPage(key));
}

HttpReply ListingsSite::ProgrammeReply(std::string_view path) const
{
    // /prog/{code}/{MMDD}/{channel}-{minute}.html
    std::string_view rest = path.substr(6);
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos || !rest.ends_with(".html"))
        return Html(NotFoundPage(path), 404);
    const RegionIndex region = RegionOfCode(rest.substr(0, slash));
    rest = rest.substr(slash + 1);
    // The suffix contains no slash, so the part after the first slash still ends in it and has at
    // least five characters to remove.
    rest.remove_suffix(5);
    const std::size_t dash = rest.find('-');
    // 0409/3-1260 passes: the dash is at 6, the channel is 3 and the minute 1260. The order of the
    // tests matters: four digits and a slash in front prove that the dash is at 5 or later, so
    // dash - 5 cannot wrap. The last two tests limit the minute to four digits and the channel to
    // two.
    if (region == 0 || rest.size() < 6 || rest[4] != '/' || !AllDigits(rest.substr(0, 4)) || dash == std::string_view::npos
        || !AllDigits(rest.substr(5, dash - 5)) || !AllDigits(rest.substr(dash + 1)) || rest.size() - dash > 5 || dash - 5 > 2)
        return Html(NotFoundPage(path), 404);
    // An unoffered day and a start minute with no programme both fall through to the 404 below.
    if (const std::optional<Date> day = OfferedDay(ToNumber(rest.substr(0, 2)), ToNumber(rest.substr(2, 2))))
        if (auto page = ProgrammePage(region, *day, ToNumber(rest.substr(5, dash - 5)), ToNumber(rest.substr(dash + 1))))
            return Html(std::move(*page));
    return Html(NotFoundPage(path), 404);
}

HttpReply ListingsSite::ReservationReply(std::string_view path) const
{
    // /iepg/{code}/{MMDDHHMM}-{channel}.tvpi: a reservation file, which a browser saves rather than shows.
    std::string_view rest = path.substr(6);
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos || !rest.ends_with(".tvpi") || RegionOfCode(rest.substr(0, slash)) == 0)
        return Html(NotFoundPage(path), 404);
    rest = rest.substr(slash + 1);
    rest.remove_suffix(5);
    // In 04092100-8 the first eight digits are month, day, hour and minute, and the channel starts
    // at position 9. A length of ten guarantees at least one channel digit.
    if (rest.size() < 10 || rest[8] != '-' || !AllDigits(rest.substr(0, 8)) || !AllDigits(rest.substr(9)))
        return Html(NotFoundPage(path), 404);
    const std::optional<Date> day = OfferedDay(ToNumber(rest.substr(0, 2)), ToNumber(rest.substr(2, 2)));
    if (!day)
        return Html(NotFoundPage(path), 404);
    HttpReply reply;
    reply.contentType = "application/x-tv-program-info; charset=Shift_JIS";
    // Only ASCII goes into this body, so it needs no code page conversion. The year comes from the
    // day found, since the address has none.
    reply.body = "Content-type: application/x-tv-program-info; charset=shift_jis\r\nversion: 1\r\nstation: "
        + std::string(rest.substr(9)) + "\r\nyear: " + std::to_string(day->year) + "\r\nmonth: "
        + std::string(rest.substr(0, 2)) + "\r\ndate: " + std::string(rest.substr(2, 2)) + "\r\nstart: "
        + std::string(rest.substr(4, 2)) + ":" + std::string(rest.substr(6, 2)) + "\r\n";
    return reply;
}

// Tries both end offsets too and returns the earliest match. With today at 30 December, 0102 is
// found at offset 3 and carries the new year.
std::optional<Date> ListingsSite::OfferedDay(int month, int dayOfMonth) const
{
    // Addresses carry no year: the day is the offered one with that month and day, if any.
    for (int offset = options_.fromDays; offset <= options_.toDays; ++offset) {
        const Date day = options_.today.AddDays(offset);
        if (day.month == month && day.day == dayOfMonth && options_.Offers(day))
            return day;
    }
    return std::nullopt;
}

HttpReply ListingsSite::Answer(std::string_view path) const
{
    if (path.starts_with("/tables/"))
        return SlotPageReply(path);
    if (path.starts_with("/images/")) {
        // Checking the set first means GifForPath is called only for paths the site lists.
        if (!images_.contains(path))
            return Html(NotFoundPage(path), 404);
        HttpReply reply;
        reply.contentType = "image/gif";
        reply.body = GifForPath(path);
        return reply;
    }
    constexpr std::string_view kDaily = "/cww/docs/yoho/s";
    if (path.starts_with(kDaily) && path.ends_with(".html")) {
        const std::string_view number = path.substr(kDaily.size(), path.size() - kDaily.size() - 5);
        // AllDigits must come first: it refuses an empty number, for which front() would be
        // undefined. A leading zero is refused, so s1.html is served and s01.html is not.
        if (AllDigits(number) && number.size() <= 2 && number.front() != '0')
            if (auto page = DailyForecastPage(ToNumber(number), options_.today))
                return Html(std::move(*page));
        return Html(NotFoundPage(path), 404);
    }
    constexpr std::string_view kWeekly = "/cww/docs/week/";
    if (path.starts_with(kWeekly) && path.ends_with(".html")) {
        // An empty area, from /cww/docs/week/.html, matches no known code and gets the 404.
        if (auto page = WeeklyForecastPage(path.substr(kWeekly.size(), path.size() - kWeekly.size() - 5), options_.today))
            return Html(std::move(*page));
        return Html(NotFoundPage(path), 404);
    }
    if (path.starts_with("/prog/"))
        return ProgrammeReply(path);
    if (path.starts_with("/iepg/"))
        return ReservationReply(path);
    if (path == "/news/index.html" || path == "/news/")
        return Html(NewsPage(options_.today));
    if (path == "/" || path == "/index.html")
        return Html(TopPage(options_.today));
    return Html(NotFoundPage(path), 404);
}

}  // namespace sorenta::site
