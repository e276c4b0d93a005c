// The bundled listings site: what it serves must suit the rewriting, the probe and the fault tests.
#include "import/RewriteSlotPage.h"
#include "model/ListingStore.h"
#include "model/Region.h"
#include "model/SiteAddress.h"
#include "text/CodePage932.h"
#include "files/FileSystem.h"
#include "support/RunProcess.h"
#include "support/SampleSite.h"
#include "support/TempFolder.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <regex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace sorenta {
namespace {

// What one request brought back. The status stays 0 when no answer came, so code has to be checked
// to tell a failed transfer from a refusal by the site; newConnections is 0 when an open
// connection was used again.
struct Fetched {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
    long newConnections = 0;
};

// The write callback for libcurl. It may be called several times for one body, so it appends, and
// returning any other number than the bytes given would make curl abort the transfer.
std::size_t Collect(char* data, std::size_t size, std::size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// One easy handle per client, so connections are kept alive between its requests.
class Client {
public:
    Client() : handle_(curl_easy_init()) {}
    ~Client() { curl_easy_cleanup(handle_); }
    // A copy would clean up the same handle a second time.
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    Fetched Get(const std::string& address)
    {
        Fetched fetched;
        curl_easy_setopt(handle_, CURLOPT_URL, address.c_str());
        curl_easy_setopt(handle_, CURLOPT_WRITEFUNCTION, Collect);
        // Set again on each call, because it points into the result of this call while the handle
        // keeps its options between calls.
        curl_easy_setopt(handle_, CURLOPT_WRITEDATA, &fetched.body);
        curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT, 10L);
        // A transfer that stays below 1 byte per second for 30 seconds is given up; there is no
        // limit on the total time, so a slow but moving answer passes.
        curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_TIME, 30L);
        // Clients also run on several threads at once, where curl must not use signals for its
        // timeouts.
        curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
        fetched.code = curl_easy_perform(handle_);
        curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &fetched.status);
        curl_easy_getinfo(handle_, CURLINFO_NUM_CONNECTS, &fetched.newConnections);
        return fetched;
    }

private:
    CURL* handle_;
};

// A fixed day makes the month and day in the paths predictable: 1113 is today and 1112 yesterday.
constexpr std::string_view kToday = "2003/11/13";

// Hours are padded to two digits and may pass 24: "1113", "tokyo" and 5 give
// /tables/1113/GBS/tokyo/05.html, and the suffix "i.html" turns the file name into 05i.html.
std::string SlotAddress(const SampleSite& site, std::string_view monthDay, std::string_view code, int hour,
                        std::string_view suffix = ".html")
{
    char hh[8];
    std::snprintf(hh, sizeof hh, "%02d", hour);
    return site.RootAddress() + "/tables/" + std::string(monthDay) + "/GBS/" + std::string(code) + "/" + hh + std::string(suffix);
}

// Gives the text after the L of each anchor in page order, with repeats kept: <A NAME="L21">
// yields "21". The iterators point into section, which therefore has to outlive the loop.
std::vector<std::string> AnchorNames(const std::string& section)
{
    std::vector<std::string> names;
    const std::regex anchor("<A NAME=\"L([^\"]*)\">");
    for (auto it = std::sregex_iterator(section.begin(), section.end(), anchor); it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1]);
    return names;
}

std::size_t Count(std::string_view text, std::string_view part)
{
    std::size_t count = 0;
    // The search goes on one character after each find, so overlapping finds count as well: "aa"
    // is found twice in "aaa".
    for (std::size_t pos = text.find(part); pos != std::string_view::npos; pos = text.find(part, pos + 1))
        ++count;
    return count;
}

bool Contains(const std::vector<std::string>& items, std::string_view item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

TEST(SampleSiteTest, SlotPagesOfADayRewriteIntoAnchoredSectionsWithServedImages)
{
    SampleSite site({"--today", std::string(kToday)});
    Client client;
    // 1 and 47 are the two ends of the region numbers.
    for (RegionIndex region : {1, 8, 17, 47}) {
        SCOPED_TRACE(std::string(RegionAt(region).SiteCode));
        std::vector<std::string> dayAnchors;
        std::vector<std::string> dayImages;
        std::vector<std::vector<std::string>> slotImages;
        for (std::size_t slot = 0; slot < SlotStartHours.size(); ++slot) {
            const int hour = SlotStartHours[slot];
            const Fetched page = client.Get(SlotAddress(site, "1113", RegionAt(region).SiteCode, hour));
            ASSERT_EQ(page.code, CURLE_OK);
            EXPECT_EQ(page.status, 200);
            EXPECT_GT(page.body.size(), 20000u);
            EXPECT_LT(page.body.size(), 64u * 1024);
            // Shift_JIS throughout: it reads back to the same bytes and names the region.
            EXPECT_EQ(Utf8ToCp932(Cp932ToUtf8(page.body)), page.body);
            EXPECT_NE(Cp932ToUtf8(page.body).find(RegionAt(region).DisplayName), std::string::npos);
            // This holds only while the listings have no question mark of their own, since one in
            // a title would look the same as a character that was lost.
            EXPECT_EQ(Cp932ToUtf8(page.body).find('?'), std::string::npos) << "a character the encoding lacks";

            // The second argument marks the first slot of the day, whose section is the one that
            // keeps the channel row.
            const RewrittenSlot rewritten = RewriteSlotPage(page.body, slot == 0);
            std::vector<std::string> expected;
            // A slot covers four hours and the numbers run on past midnight: the slot from 21 has
            // anchors 21 to 24, the one from 25 has 25 to 28.
            for (int h = hour; h < hour + 4; ++h)
                expected.push_back(std::to_string(h));
            EXPECT_EQ(AnchorNames(rewritten.section), expected) << "hour " << hour;
            EXPECT_EQ(Count(rewritten.section, "</form>"), 0u);
            // The channel row (with the logos) reaches the stored page once, from the first slot.
            EXPECT_EQ(rewritten.section.find("../image/sakura.gif") != std::string::npos, slot == 0);
            EXPECT_EQ(rewritten.section.find("/images/"), std::string::npos) << "an image left pointing at the site";
            for (const std::string& path : rewritten.imagePaths)
                EXPECT_TRUE(path.starts_with("images/")) << path;
            dayAnchors.insert(dayAnchors.end(), expected.begin(), expected.end());
            dayImages.insert(dayImages.end(), rewritten.imagePaths.begin(), rewritten.imagePaths.end());
            // Kept by slot as well, because the checks below ask which part of the day an image
            // belongs to.
            slotImages.push_back(rewritten.imagePaths);
        }
        // Six slots of four hours make up the day.
        EXPECT_EQ(dayAnchors.size(), 24u);
        EXPECT_TRUE(Contains(slotImages[0], "images/mark/asa.gif"));
        // The next two names differ in case alone and come from different slots, so the rewriting
        // must not fold the case of image paths.
        EXPECT_TRUE(Contains(slotImages[1], "images/a.gif"));
        EXPECT_TRUE(Contains(slotImages[3], "images/A.GIF"));
        EXPECT_TRUE(Contains(slotImages[5], "images/mark/shinya.gif"));
        // The morning mark belongs to the first slot alone and the late-night mark to the last, so
        // an image listed under the wrong slot shows up here.
        for (std::size_t slot = 1; slot < 6; ++slot)
            EXPECT_FALSE(Contains(slotImages[slot], "images/mark/asa.gif")) << slot;
        for (std::size_t slot = 0; slot < 5; ++slot)
            EXPECT_FALSE(Contains(slotImages[slot], "images/mark/shinya.gif")) << slot;

        // unique drops only neighbours that are equal, so the list is sorted first; each image is
        // then fetched once per region.
        std::sort(dayImages.begin(), dayImages.end());
        dayImages.erase(std::unique(dayImages.begin(), dayImages.end()), dayImages.end());
        for (const std::string& path : dayImages) {
            const Fetched image = client.Get(site.RootAddress() + "/" + path);
            EXPECT_EQ(image.status, 200) << path;
            // A GIF ends with the trailer byte 0x3B, which is a semicolon, so an image that was
            // cut short fails here.
            EXPECT_TRUE(image.body.starts_with("GIF89a") && image.body.ends_with(";")) << path;
        }
    }
}

TEST(SampleSiteTest, PagesAreTheSameForTheSameAddressAndDifferForAnotherDay)
{
    SampleSite site({"--today", std::string(kToday)});
    Client client;
    const Fetched first = client.Get(SlotAddress(site, "1114", "osaka", 21));
    const Fetched again = client.Get(SlotAddress(site, "1114", "osaka", 21));
    const Fetched nextDay = client.Get(SlotAddress(site, "1115", "osaka", 21));
    // The suffix "i.html" asks for the reservation form of the same slot: other bytes, but the
    // same four hours once rewritten.
    const Fetched reservation = client.Get(SlotAddress(site, "1114", "osaka", 21, "i.html"));
    EXPECT_EQ(first.body, again.body);
    EXPECT_NE(first.body, nextDay.body);
    EXPECT_NE(first.body, reservation.body);
    EXPECT_EQ(AnchorNames(RewriteSlotPage(reservation.body, false).section), (std::vector<std::string>{"21", "22", "23", "24"}));
}

TEST(SampleSiteTest, ProgrammeLinksLeadToTheirDetailPages)
{
    SampleSite site({"--today", std::string(kToday)});
    Client client;
    // Converted to UTF-8 so that titles can be compared with the detail pages. It is a named
    // string because the matches point into it while links are followed.
    const std::string listing = Cp932ToUtf8(client.Get(SlotAddress(site, "1113", "aichi", 17)).body);
    // The first group is the path of the detail page, the second the title that page must show in
    // bold.
    const std::regex link("<a href=\"(/prog/[^\"]*)\"><b>([^<]*)</b>");
    int followed = 0;
    for (auto it = std::sregex_iterator(listing.begin(), listing.end(), link); it != std::sregex_iterator() && followed < 5;
         ++it, ++followed) {
        const Fetched detail = client.Get(site.RootAddress() + (*it)[1].str());
        EXPECT_EQ(detail.status, 200) << (*it)[1];
        EXPECT_NE(Cp932ToUtf8(detail.body).find("<b>" + (*it)[2].str() + "</b>"), std::string::npos) << (*it)[1];
    }
    // Without this count, a listing with no matching links would pass with nothing checked.
    EXPECT_EQ(followed, 5);
    // The last part of a path is a channel and a start in minutes: 0-300 is channel 0 at 300 / 60
    // = 5:00. Here 301 is no start, 1125 lies beyond the offered days, nowhere is no region and x
    // is no number.
    for (std::string path : {"/prog/aichi/1113/0-301.html", "/prog/aichi/1113/11-300.html", "/prog/aichi/1125/0-300.html",
                             "/prog/nowhere/1113/0-300.html", "/prog/aichi/1113/0-x.html"})
        EXPECT_EQ(client.Get(site.RootAddress() + path).status, 404) << path;
    // The same path with valid parts is served, so the refusals above come from the part that was
    // changed.
    EXPECT_EQ(client.Get(site.RootAddress() + "/prog/aichi/1113/0-300.html").status, 200) << "every channel starts at 5:00";
}

TEST(SampleSiteTest, TheWindowDecidesWhichDaysAreOffered)
{
    struct Case {
        std::vector<std::string> options;
        std::string monthDay;
        std::string code;
        int hour;
        bool offered;
    };
    // Without options the window runs from yesterday to today + 7. With --from -15 the first day
    // is 13 November less 15 days, which is 29 October. The list for --short-days takes offsets
    // from today as well as dates: 0,2 takes out 1113 but leaves 1114.
    const std::vector<Case> cases{
        {{}, "1112", "tokyo", 5, true},           // yesterday
        {{}, "1111", "tokyo", 5, false},          // the day before
        {{}, "1120", "nawa", 25, true},           // today + 7
        {{}, "1121", "nawa", 25, false},          // today + 8
        {{}, "1113", "tokio", 5, false},          // no such region
        {{}, "1113", "tokyo", 6, false},          // no such slot
        {{"--from", "-15", "--to", "15"}, "1029", "hokk", 9, true},
        {{"--from", "-15", "--to", "15"}, "1028", "hokk", 9, false},
        {{"--from", "1", "--to", "0"}, "1113", "tokyo", 5, false},  // an empty window
        {{"--short-days", "0,2"}, "1113", "tokyo", 5, false},
        {{"--short-days", "0,2"}, "1114", "tokyo", 5, true},
        {{"--short-days", "2003/11/15"}, "1115", "tokyo", 13, false},
        {{"--today", "2003/12/31"}, "0107", "kyoto", 17, true},  // across the turn of the year
    };
    for (const Case& c : cases) {
        std::vector<std::string> options{"--today", std::string(kToday)};
        // The options of the case come after the default, so its own --today takes effect: from
        // 2003/12/31, today + 7 is 0107.
        options.insert(options.end(), c.options.begin(), c.options.end());
        SampleSite site(options);
        Client client;
        const Fetched page = client.Get(SlotAddress(site, c.monthDay, c.code, c.hour));
        SCOPED_TRACE(c.monthDay + " " + c.code + " " + std::to_string(c.hour));
        // A failed transfer would leave the status at 0; stopping here keeps that apart from a
        // wrong answer by the site.
        ASSERT_EQ(page.code, CURLE_OK);
        EXPECT_EQ(page.status, c.offered ? 200 : 404);
        // Size tells the two answers apart as well as the status: a listing has more than 20000
        // bytes, a refusal fewer than 2000.
        if (c.offered)
            EXPECT_GT(page.body.size(), 20000u);
        else
            EXPECT_LT(page.body.size(), 2000u);
    }
}

TEST(SampleSiteTest, ProbeLengthFixesTheSizeOfTheFirstSlotPage)
{
    // The lengths lie at, one below and well above 20000, so a difference of a single byte has to
    // be kept.
    for (std::size_t length : {std::size_t{20000}, std::size_t{19999}, std::size_t{21500}}) {
        SampleSite site({"--today", std::string(kToday), "--probe-length", std::to_string(length)});
        Client client;
        for (std::string_view suffix : {".html", "i.html"}) {
            const Fetched probe = client.Get(SlotAddress(site, "1113", "tokyo", 5, suffix));
            // The length is counted in bytes of the page as sent, before any conversion to UTF-8.
            EXPECT_EQ(probe.body.size(), length) << suffix;
            EXPECT_TRUE(probe.body.ends_with("</HTML>\n")) << "padded, not cut";
            // The padding must not disturb the rewriting, which still finds the four hours of the
            // first slot.
            EXPECT_EQ(AnchorNames(RewriteSlotPage(probe.body, true).section), (std::vector<std::string>{"5", "6", "7", "8"}));
        }
        // The fixed length applies to the first slot; the page from 9 keeps its usual size even
        // when the probe page has 19999 bytes.
        EXPECT_GT(client.Get(SlotAddress(site, "1113", "tokyo", 9)).body.size(), 20000u);
        EXPECT_EQ(client.Get(SlotAddress(site, "1125", "tokyo", 5)).status, 404) << "only offered days";
    }
}

TEST(SampleSiteTest, ConnectionsAreKeptAliveAndEveryRequestIsLogged)
{
    SampleSite site({"--today", std::string(kToday)});
    Client client;
    std::vector<std::string> paths;
    long connections = 0;
    for (int hour : SlotStartHours) {
        const std::string address = SlotAddress(site, "1113", "sizu", hour);
        const Fetched page = client.Get(address);
        ASSERT_EQ(page.code, CURLE_OK);
        // The first request opens a connection and adds 1, and one that uses it again adds 0, so
        // the seven requests add up to 1.
        connections += page.newConnections;
        // The log holds paths without scheme, host and port, so the root address is cut off.
        paths.push_back(address.substr(site.RootAddress().size()));
    }
    paths.push_back("/images/mark/koe.gif");
    connections += client.Get(site.RootAddress() + paths.back()).newConnections;
    EXPECT_EQ(connections, 1);
    // One client sends its requests one after another, so the log can be compared line by line, in
    // order.
    EXPECT_EQ(site.LogLines(), paths);
}

TEST(SampleSiteTest, LatencyDelaysEveryResponse)
{
    SampleSite site({"--today", std::string(kToday), "--latency-ms", "150"});
    Client client;
    // The last path does not exist: an error answer has to wait as long as a page or an image.
    for (const std::string path : {"/tables/1113/GBS/tokyo/05.html", "/images/mark/shuwa.gif", "/no/such/page"}) {
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(client.Get(site.RootAddress() + path).code, CURLE_OK);
        // Only a lower bound is checked, so a slow machine cannot make this fail.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150)) << path;
    }
}

TEST(SampleSiteTest, ParallelConnectionsAreServedAtOnce)
{
    // Six requests on six connections wait out their latency side by side, not one after the other.
    constexpr auto kLatency = std::chrono::milliseconds(1000);
    SampleSite site({"--today", std::string(kToday), "--latency-ms", std::to_string(kLatency.count())});
    // Sized before the threads start, so that each writes its own element and the vector does not
    // move under them.
    std::vector<Fetched> results(SlotStartHours.size());
    std::vector<std::thread> clients;
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t slot = 0; slot < SlotStartHours.size(); ++slot)
        clients.emplace_back([&, slot] {
            // Each thread has its own client, since a curl handle must not be used by two threads
            // at once and separate handles open separate connections.
            Client client;
            results[slot] = client.Get(SlotAddress(site, "1113", "kyoto", SlotStartHours[slot]));
        });
    for (std::thread& client : clients)
        client.join();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    for (const Fetched& result : results)
        EXPECT_EQ(result.status, 200);
    EXPECT_GE(elapsed, kLatency);
    // Served one after another, six requests would take at least 6 seconds; 4 seconds leaves room
    // for a slow machine and still tells the two apart.
    EXPECT_LT(elapsed, 4 * kLatency);
    // The order in which parallel requests are logged is open, so only their number is compared.
    EXPECT_EQ(site.LogLines().size(), SlotStartHours.size());
}

TEST(SampleSiteTest, WeatherAndNewsPagesForTheViewer)
{
    SampleSite site({"--today", std::string(kToday)});
    Client client;
    struct Case {
        std::string path;
        long status;
        std::string mustHold;
    };
    // Forecast pages carry the region number without padding: s1 and s47 are served, s0 and s48
    // are out of range, and s013 is refused although s13 exists. The front page must lead to the
    // first slot of today.
    const std::vector<Case> cases{
        {"/cww/docs/yoho/s13.html", 200, "東京の天気予報"},
        {"/cww/docs/yoho/s47.html", 200, "沖縄"},
        {"/cww/docs/yoho/s1.html", 200, "北海道"},
        {"/cww/docs/yoho/s0.html", 404, ""},
        {"/cww/docs/yoho/s48.html", 404, ""},
        {"/cww/docs/yoho/s013.html", 404, ""},
        {"/cww/docs/week/kanto.html", 200, "神奈川"},
        {"/cww/docs/week/nansei.html", 200, "沖縄"},
        {"/cww/docs/week/atlantis.html", 404, ""},
        {"/news/index.html", 200, "ニュース"},
        {"/", 200, "/tables/1113/GBS/tokyo/05.html"},
    };
    for (const Case& c : cases) {
        const Fetched page = client.Get(site.RootAddress() + c.path);
        EXPECT_EQ(page.status, c.status) << c.path;
        EXPECT_NE(Cp932ToUtf8(page.body).find(c.mustHold), std::string::npos) << c.path;
    }
}

TEST(SampleSiteTest, BadArgumentsAreRefusedWithStatusTwo)
{
    // Covers a port above 65535, a day that is not in the calendar, an option without its value,
    // an unknown option, a store without a folder and a store of zero days. The program has to end
    // by itself, as its exit status is what is checked.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--port", "70000"}, {"--today", "2003/02/30"}, {"--latency-ms"}, {"--colour", "red"},
             {"generate-store"}, {"generate-store", "/tmp/x", "--days", "0"}}) {
        const ProcessResult result = RunProgram("sample-site", arguments);
        EXPECT_EQ(result.status, 2) << arguments.front();
        EXPECT_FALSE(result.err.empty());
    }
}

}  // namespace
}  // namespace sorenta

namespace sorenta {
namespace {

TEST(SampleSiteStoreTest, GeneratedStoreHoldsWhatAnImportOfTheServedPagesWouldWrite)
{
    TempFolder store;
    const ProcessResult generated =
        RunProgram("sample-site", {"generate-store", store.path().string(), "--days", "2", "--today", std::string(kToday)});
    ASSERT_EQ(generated.status, 0) << generated.err;
    // One page per region and day: 47 * 2 = 94 files.
    EXPECT_EQ(ListOrdinaryFiles(HtmlFolder(store.path())).size(), 47u * 2);

    // Started with the same today as the store; the comparison relies on the site giving the same
    // bytes for the same address each time.
    SampleSite site({"--today", std::string(kToday)});
    Client client;
    for (RegionIndex region : {1, 8, 47}) {
        for (const Date day : {Date{2003, 11, 12}, Date{2003, 11, 13}}) {
            std::string expected;
            for (std::size_t slot = 0; slot < SlotStartHours.size(); ++slot) {
                char monthDay[8];
                std::snprintf(monthDay, sizeof monthDay, "%02d%02d", day.month, day.day);
                const Fetched page = client.Get(SlotAddress(site, monthDay, RegionAt(region).SiteCode, SlotStartHours[slot]));
                ASSERT_EQ(page.status, 200);
                // Sections are joined in slot order and only the first brings the channel row, so
                // another order would give a different page.
                expected += RewriteSlotPage(page.body, slot == 0).section;
            }
            // The sections leave the table and the page open, so the closing tags are added once,
            // after the last slot.
            expected += "</TABLE></BODY></HTML>";
            const std::string stored = ReadFileBytes(HtmlFolder(store.path()) / LocalPageName(0, region, day));
            EXPECT_EQ(stored, expected) << LocalPageName(0, region, day);

            // Every image the page shows is in the image folder.
            const std::regex reference("IMG SRC=\"\\.\\./image/([^\"]*)\"");
            // The page refers to ../image/ from its own folder; the captured part is the bare file
            // name, looked up in the image folder of the store.
            for (auto it = std::sregex_iterator(stored.begin(), stored.end(), reference); it != std::sregex_iterator(); ++it)
                EXPECT_TRUE(FileExists(ImageFolder(store.path()) / (*it)[1].str())) << (*it)[1];
        }
    }
    // Named outright, because the loop above looks only at images that the compared pages refer
    // to.
    for (std::string_view mark : {"shuwa.gif", "koe.gif", "asa.gif", "shinya.gif", "a.gif", "A.GIF"})
        EXPECT_TRUE(ReadFileBytes(ImageFolder(store.path()) / mark).starts_with("GIF89a")) << mark;
}

}  // namespace
}  // namespace sorenta

namespace sorenta {
namespace {

// Talks to the site on a plain socket, to see the bytes of its answers.
std::string Exchange(int port, std::string_view request)
{
    // Sends one block of bytes and returns the answer up to the end of the connection. The request
    // must make the site close, by asking for it or by being refused; otherwise the wait runs out
    // and the text ends with a marker.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return "connect failed";
    }
    // The site may close before it has read the whole request, and without this flag writing to a
    // closed connection would raise SIGPIPE and end the test process.
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    // Everything until the site closes the connection (it must, for these requests).
    std::string answer;
    char buffer[8192];
    while (true) {
        pollfd ready{fd, POLLIN, 0};
        // The 20 seconds count anew for each wait, so they limit the silence between two pieces
        // and not the whole answer.
        if (poll(&ready, 1, 20'000) <= 0) {
            answer += "<time-out>";
            break;
        }
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        // 0 means that the site closed the connection, a negative value an error such as a reset;
        // both end the reading, and what came before is kept.
        if (got <= 0)
            break;
        // Appended by length, because image data can hold zero bytes.
        answer.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    return answer;
}

TEST(SampleSiteHttpTest, RequestsAreReadAsHttpOneOneWithKeepAliveAndPipelining)
{
    SampleSite site({"--today", std::string(kToday)});
    // HTTP/1.1 keeps the connection open unless told otherwise, so this request has to go ahead of
    // one that asks to close.
    const std::string get = "GET /images/mark/koe.gif HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    const std::string last = "GET /news/index.html HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";

    // Two requests in one packet, the second asking to close: two answers in order, then the end.
    const std::string both = Exchange(site.Port(), get + last);
    ASSERT_TRUE(both.starts_with("HTTP/1.1 200 OK\r\n")) << both.substr(0, 100);
    // The search starts past the beginning, where the first status line stands, and so finds the
    // second answer.
    const std::size_t second = both.find("HTTP/1.1 200 OK\r\n", 10);
    ASSERT_NE(second, std::string::npos);
    EXPECT_NE(both.find("Content-Type: image/gif\r\n"), std::string::npos);
    EXPECT_NE(both.find("GIF89a"), std::string::npos);
    // The image data stands before the second status line, which shows that the answers were not
    // mixed or swapped.
    EXPECT_LT(both.find("GIF89a"), second);
    EXPECT_NE(both.find("Connection: close\r\n", second), std::string::npos);
    EXPECT_TRUE(both.ends_with("</HTML>\n"));
    EXPECT_EQ(both.find("<time-out>"), std::string::npos);

    struct Case {
        std::string request;
        std::string statusLine;
        bool hasBody;
    };
    // The requests answered with 400 and 431 do not ask to close, so the site has to end the
    // connection itself. A path that tries to climb out of the root is answered like an unknown
    // page, and a query after the image name is ignored.
    const std::vector<Case> cases{
        {"GET /images/mark/koe.gif HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK", true},  // 1.0 closes by default
        {"HEAD /images/mark/koe.gif HTTP/1.1\r\nConnection: close\r\n\r\n", "HTTP/1.1 200 OK", false},
        {"POST /news/index.html HTTP/1.1\r\nContent-Length: 3\r\nConnection: close\r\n\r\nabc", "HTTP/1.1 405", true},
        {"HELLO\r\n\r\n", "HTTP/1.1 400", true},
        {"GET relative HTTP/1.1\r\n\r\n", "HTTP/1.1 400", true},
        {"GET /../../etc/passwd HTTP/1.1\r\nConnection: close\r\n\r\n", "HTTP/1.1 404", true},
        {"GET /images/ch/sakura.gif?x=1 HTTP/1.1\r\nConnection: close\r\n\r\n", "HTTP/1.1 200 OK", true},
        {"GET / HTTP/1.1\r\n" + std::string(70'000, 'x') + "\r\n\r\n", "HTTP/1.1 431", false},
    };
    for (const Case& c : cases) {
        const std::string answer = Exchange(site.Port(), c.request);
        SCOPED_TRACE(c.request.substr(0, 40));
        // A status line given in full has more than 12 characters and must be followed by the line
        // end. "HTTP/1.1 405" has exactly 12, so a space must follow and the wording after it is
        // left open.
        EXPECT_TRUE(answer.starts_with(c.statusLine + (c.statusLine.size() > 12 ? "\r\n" : " "))) << answer.substr(0, 60);
        EXPECT_EQ(answer.find("<time-out>"), std::string::npos);
        const std::size_t headEnd = answer.find("\r\n\r\n");
        ASSERT_NE(headEnd, std::string::npos);
        // The four bytes of the blank line end the head; anything after them is the body.
        EXPECT_EQ(answer.size() > headEnd + 4, c.hasBody);
        // The answer to HEAD has no body but must state the same length as the answer to GET, here
        // 150 bytes.
        if (c.request.starts_with("HEAD")) {
            EXPECT_NE(answer.find("Content-Length: 150\r\n"), std::string::npos) << "the length of the GIF it would send";
        }
    }
}

}  // namespace
}  // namespace sorenta
