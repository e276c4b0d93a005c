/*
 * Runs HttpClient against a local test site that can answer normally, redirect, delay, or break a
 * transfer in a chosen way. Fetch handles one address, Perform a batch reported in index order,
 * and Submit a ranked queue that the caller drives with Step until Pending reaches zero. The tests
 * judge the client from both ends: by the response or callback it delivers, and often by what the
 * site logged, such as paths, ports and the number of requests in flight. Options are set before a
 * client is built, and the stop flags are handed over before the transfers they are to end.
 */
#include "ImportTestSite.h"
#include "net/HttpClient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>


namespace sorenta {
namespace {

using testing::Fault;
using testing::RefusingPort;
using testing::TestPage;
using testing::TestSite;

// Short time-outs so that a stalled transfer fails within a second or two.
HttpOptions QuickOptions()
{
    HttpOptions options;
    options.connectTimeout = std::chrono::milliseconds(5000);
    // This ends a body that stops arriving. One that keeps trickling passes it and needs
    // transferTimeout or a stop to end.
    options.lowSpeedTime = std::chrono::seconds(1);
    return options;
}

TEST(HttpClient, BodyComesBackAsBytesWhateverTheStatus)
{
    TestSite site;
    // The length is given because the third byte is a zero: without it the string would end after
    // two bytes.
    const std::string bytes("\x82\xa0\0\x93\xfa\r\n\xff", 8);
    site.Set("/page.html", bytes);
    site.Set("/gone.html", TestPage{404, "short"});
    site.Set("/broken.html", TestPage{500, "server error"});
    HttpClient http(QuickOptions());

    const HttpResponse page = http.Fetch(site.Root() + "/page.html");
    EXPECT_TRUE(page.completed);
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.body, bytes);
    EXPECT_EQ(page.bodyBytes, bytes.size());

    // An error status is still a finished answer: completed is true and the body is kept, while
    // IsSuccess is false.
    for (const auto& [path, status, body] : {std::tuple{"/gone.html", 404, "short"},
                                             std::tuple{"/broken.html", 500, "server error"}}) {
        const HttpResponse response = http.Fetch(site.Root() + path);
        EXPECT_TRUE(response.completed) << path;
        EXPECT_FALSE(response.IsSuccess()) << path;
        EXPECT_EQ(response.status, status);
        EXPECT_EQ(response.body, body);
    }
    EXPECT_EQ(site.Log().at(0).userAgent, "GetSorenta/0.1");
}

TEST(HttpClient, TransportFailuresAreNotPages)
{
    TestSite site;
    site.Set("/truncated.html", TestPage{200, std::string(5000, 'a'), Fault::Truncate});
    site.Set("/stalled.html", TestPage{200, std::string(5000, 'a'), Fault::Stall});
    site.Set("/dropped.html", TestPage{200, std::string(5000, 'a'), Fault::Drop});
    RefusingPort refusing;
    HttpClient http(QuickOptions());
    // A refused connection, a body cut short, a stall, a dropped connection and a scheme other
    // than HTTP. The three pages carry status 200, so completed must depend on the whole transfer
    // and not on the status.
    for (const std::string& address :
         {refusing.Root() + "/x.html", site.Root() + "/truncated.html", site.Root() + "/stalled.html",
          site.Root() + "/dropped.html", std::string("file:///etc/passwd")}) {
        const HttpResponse response = http.Fetch(address);
        EXPECT_FALSE(response.completed) << address;
        EXPECT_FALSE(response.error.empty()) << address;
    }
    // The client is still usable after failures.
    site.Set("/fine.html", "fine");
    EXPECT_EQ(http.Fetch(site.Root() + "/fine.html").body, "fine");
}

TEST(HttpClient, FollowsUpToFiveRedirectsOverHttpOnly)
{
    TestSite site;
    // Each hop points to the next and hop7 is a real page. Starting at hop2 takes five redirects
    // to reach it, starting at hop1 takes six, one over the limit.
    for (int i = 1; i <= 6; ++i)
        site.Set("/hop" + std::to_string(i), TestPage{302, "", Fault::None, "/hop" + std::to_string(i + 1)});
    site.Set("/hop7", "arrived");
    site.Set("/to-file", TestPage{302, "", Fault::None, "file:///etc/passwd"});
    HttpClient http(QuickOptions());

    const HttpResponse five = http.Fetch(site.Root() + "/hop2");  // hop2 .. hop6: five redirects
    EXPECT_TRUE(five.completed);
    EXPECT_EQ(five.body, "arrived");
    EXPECT_FALSE(http.Fetch(site.Root() + "/hop1").completed);  // six
    // The scheme rule holds for the target of a redirect as well as for the address first asked
    // for.
    EXPECT_FALSE(http.Fetch(site.Root() + "/to-file").completed);
}

TEST(HttpClient, KeepsTheConnectionAlive)
{
    TestSite site;
    site.Set("/a", "a");
    HttpClient http(QuickOptions());
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(http.Fetch(site.Root() + "/a").completed);
    // The remote port is the client's end of the connection. Four requests from a single port mean
    // that one connection was used again, where a new connection each time would normally show
    // several ports.
    std::set<int> ports;
    for (const testing::LoggedRequest& request : site.Log())
        ports.insert(request.remotePort);
    EXPECT_EQ(site.Log().size(), 4u);
    EXPECT_EQ(ports.size(), 1u);
}

TEST(HttpClient, RefusesABodyOverTheLimit)
{
    TestSite site;
    site.Set("/big", std::string(3000, 'b'));
    HttpOptions options = QuickOptions();
    // The limit is inclusive: 3000 bytes fail against 2999 and pass against 3000.
    options.maxBodyBytes = 2999;
    HttpClient http(options);
    EXPECT_FALSE(http.Fetch(site.Root() + "/big").completed);
    options.maxBodyBytes = 3000;
    HttpClient roomy(options);
    EXPECT_TRUE(roomy.Fetch(site.Root() + "/big").completed);
}

TEST(HttpClient, PerformRunsConcurrentlyAndReportsInOrder)
{
    TestSite site;
    // The delay makes requests overlap, without which the check on MaxInFlight could see them one
    // at a time.
    site.SetLatency(std::chrono::milliseconds(40));
    std::vector<HttpTransfer> transfers(14);
    for (std::size_t i = 0; i < transfers.size(); ++i) {
        // Every body has its own length, index plus one, so a response stored with the wrong
        // transfer shows up.
        site.Set("/p" + std::to_string(i), std::string(i + 1, 'p'));
        transfers[i].address = site.Root() + "/p" + std::to_string(i);
    }
    std::string collected;
    // With a sink the bytes go there and the response's body stays empty. Index 3 has a body of
    // four bytes, hence the "pppp" below.
    transfers[3].sink = [&](std::string_view bytes) {
        collected.append(bytes);
        return true;
    };
    HttpClient http(QuickOptions());
    std::vector<std::size_t> order;
    // Transfers run side by side and may finish in any order, yet the callback must see the
    // indexes rising from 0.
    http.Perform(transfers, [&](std::size_t index) {
        order.push_back(index);
        return true;
    });
    ASSERT_EQ(order.size(), transfers.size());
    for (std::size_t i = 0; i < transfers.size(); ++i) {
        EXPECT_EQ(order[i], i);
        EXPECT_TRUE(transfers[i].response.completed);
        if (i != 3) {
            EXPECT_EQ(transfers[i].response.body, std::string(i + 1, 'p'));
        }
    }
    EXPECT_EQ(collected, "pppp");
    EXPECT_TRUE(transfers[3].response.body.empty());
    // Fourteen transfers are more than the six allowed at once, so both bounds mean something:
    // more than one shows they overlap, and six is the most the default options may open.
    EXPECT_GT(site.MaxInFlight(), 1u);
    EXPECT_LE(site.MaxInFlight(), 6u);
}

TEST(HttpClient, PerformAbandonsTheRestWhenTold)
{
    TestSite site;
    std::vector<HttpTransfer> transfers(10);
    for (std::size_t i = 0; i < transfers.size(); ++i) {
        site.Set("/p" + std::to_string(i), "p");
        transfers[i].address = site.Root() + "/p" + std::to_string(i);
    }
    // One connection: each transfer starts only when the one before has been reported.
    HttpOptions options = QuickOptions();
    options.maxConnections = 1;
    HttpClient http(options);
    std::vector<std::size_t> order;
    http.Perform(transfers, [&](std::size_t index) {
        order.push_back(index);
        // True for 0 and 1, false for 2. The transfer that is answered with false has already been
        // reported, so the order ends with 2, and 3 is never asked for.
        return index < 2;
    });
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(site.Paths(), (std::vector<std::string>{"/p0", "/p1", "/p2"}));
    EXPECT_FALSE(transfers[3].response.completed);
}

TEST(HttpClient, SinkRefusalFailsTheTransfer)
{
    TestSite site;
    site.Set("/a", std::string(100, 'a'));
    std::vector<HttpTransfer> transfers(1);
    transfers[0].address = site.Root() + "/a";
    // A sink that returns false refuses the bytes, which fails the transfer although the site
    // sends the page in full.
    transfers[0].sink = [](std::string_view) { return false; };
    HttpClient http(QuickOptions());
    http.Perform(transfers);
    EXPECT_FALSE(transfers[0].response.completed);
}

TEST(RequestAddress, EncodesWhatAnAddressCannotCarryAsABrowserDoes)
{
    // Escapes already present stay, so "%20" does not turn into "%2520". Bytes outside ASCII are
    // encoded one by one, whatever their character set: of the pair 95 5C only the first is
    // escaped, as the second is a plain backslash. The marks of the query and the fragment pass
    // unchanged.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"http://h/images/a.gif", "http://h/images/a.gif"},
        {"http://h/images/a b.gif", "http://h/images/a%20b.gif"},
        {"http://h/images/a%20b.gif", "http://h/images/a%20b.gif"},
        {"http://h/images/\xE8\xA1\xA8.gif", "http://h/images/%E8%A1%A8.gif"},
        {"http://h/images/\x95\x5C.gif", "http://h/images/%95\\.gif"},
        {"http://h/x\"<>`{}\x7F\t.gif", "http://h/x%22%3C%3E%60%7B%7D%7F%09.gif"},
        {"http://h/q?a=1&b=~'|^#top", "http://h/q?a=1&b=~'|^#top"},
    };
    for (const auto& [address, wire] : cases)
        EXPECT_EQ(RequestAddress(address), wire) << address;
}

TEST(HttpClient, AddressesWithBlanksAndOtherBytesAreSentEncoded)
{
    // The pages are stored under their raw names, so getting the right body back shows that the
    // site reads the encoded request as the same name.
    TestSite site;
    site.Set("/images/a b.gif", "blank");
    site.Set("/images/\xE8\xA1\xA8.gif", "kanji");
    HttpClient http(QuickOptions());
    EXPECT_EQ(http.Fetch(site.Root() + "/images/a b.gif").body, "blank");
    EXPECT_EQ(http.Fetch(site.Root() + "/images/\xE8\xA1\xA8.gif").body, "kanji");
}

TEST(HttpClient, ATricklingBodyFailsAtTheDeadline)
{
    TestSite site;
    // A few bytes a second pass the low-speed limit of QuickOptions; only the deadline ends it.
    site.Set("/trickle.html", TestPage{200, std::string(5000, 't'), Fault::Trickle});
    site.Set("/fine.html", "fine");
    HttpOptions options = QuickOptions();
    // Counts for the transfer as a whole, however steadily bytes arrive.
    options.transferTimeout = std::chrono::milliseconds(1500);
    HttpClient http(options);
    const HttpResponse trickled = http.Fetch(site.Root() + "/trickle.html");
    EXPECT_FALSE(trickled.completed);
    // timedOut and aborted tell the two ways of ending early apart: the deadline here, a stop in
    // the tests below.
    EXPECT_TRUE(trickled.timedOut) << trickled.error;
    EXPECT_FALSE(trickled.aborted);
    EXPECT_FALSE(trickled.error.empty());
    // The deadline applies to each transfer anew, so one that ran out does not spoil the next.
    const HttpResponse fine = http.Fetch(site.Root() + "/fine.html");
    EXPECT_TRUE(fine.completed);
    EXPECT_FALSE(fine.timedOut);
}

// Transfers 0 and 2 are quick, 1 trickles; the stop is asked for when transfer 0 is reported.
struct StopCase {
    const char* name;
    // Chooses the flag to raise: abort, or stop with its grace of 400 milliseconds.
    bool abortAtOnce;
};

TEST(HttpClient, AStopAbortsWhatIsStillInFlightAfterTheGrace)
{
    for (const StopCase& c : {StopCase{"stop", false}, StopCase{"abort", true}}) {
        SCOPED_TRACE(c.name);
        TestSite site;
        site.Set("/a", "a");
        site.Set("/trickle", TestPage{200, std::string(5000, 't'), Fault::Trickle});
        site.Set("/c", "c");
        HttpOptions options = QuickOptions();
        options.stopGrace = std::chrono::milliseconds(400);
        HttpClient http(options);
        std::atomic<bool> stop{false};
        std::atomic<bool> abort{false};
        // The client is given the addresses of the flags, so both must stay alive while it runs
        // transfers.
        http.WatchStop({&stop, &abort});
        std::vector<HttpTransfer> transfers(3);
        transfers[0].address = site.Root() + "/a";
        transfers[1].address = site.Root() + "/trickle";
        transfers[2].address = site.Root() + "/c";
        std::vector<std::size_t> reported;
        // The callback returns true throughout, so it is the flag and not the return value that
        // ends the batch.
        http.Perform(transfers, [&](std::size_t index) {
            reported.push_back(index);
            if (index == 0)
                (c.abortAtOnce ? abort : stop).store(true);
            return true;
        });
        // Aborted transfers are reported too, in their usual place. The outcome of transfer 2 is
        // left open, since it may finish before the abort reaches it.
        EXPECT_EQ(reported, (std::vector<std::size_t>{0, 1, 2}));
        EXPECT_TRUE(transfers[0].response.completed);
        EXPECT_FALSE(transfers[1].response.completed);
        EXPECT_TRUE(transfers[1].response.aborted);
        EXPECT_FALSE(transfers[1].response.timedOut);
        // The state outlasts the batch: the Fetch below fails as aborted and must add no request
        // for "/a" to the site's log.
        EXPECT_TRUE(http.Aborting());
        // Nothing more is asked of the site once transfers are being aborted. Only "/a" is counted: the
        // site may log the aborted "/c" a moment after Perform has returned.
        auto askedForA = [&] {
            const std::vector<std::string> paths = site.Paths();
            return std::count(paths.begin(), paths.end(), "/a");
        };
        const auto asked = askedForA();
        const HttpResponse later = http.Fetch(site.Root() + "/a");
        EXPECT_FALSE(later.completed);
        EXPECT_TRUE(later.aborted);
        EXPECT_EQ(askedForA(), asked);
    }
}

TEST(HttpClient, AStopLetsTransfersThatFinishWithinTheGraceComplete)
{
    TestSite site;
    site.SetLatency(std::chrono::milliseconds(100));
    std::vector<HttpTransfer> transfers(8);
    for (std::size_t i = 0; i < transfers.size(); ++i) {
        site.Set("/p" + std::to_string(i), "p");
        transfers[i].address = site.Root() + "/p" + std::to_string(i);
    }
    HttpOptions options = QuickOptions();
    // Far longer than eight transfers of about 100 milliseconds need, so the grace cannot run out
    // on them.
    options.stopGrace = std::chrono::seconds(60);
    HttpClient http(options);
    // Set before Perform begins: a stop by itself still lets transfers run, as long as the grace
    // lasts. No abort flag is watched, which the null pointer says.
    std::atomic<bool> stop{true};
    http.WatchStop({&stop, nullptr});
    http.Perform(transfers);
    for (const HttpTransfer& transfer : transfers)
        EXPECT_TRUE(transfer.response.completed) << transfer.address;
    EXPECT_FALSE(http.Aborting());
}

TEST(HttpClient, SubmittedTransfersStartByRankAndCancelledOnesNeverReport)
{
    TestSite site;
    for (const char* path : {"/a", "/b", "/c", "/d", "/e"})
        site.Set(path, path);
    // One connection: the order of the requests is the order the queue gives.
    HttpOptions options = QuickOptions();
    options.maxConnections = 1;
    HttpClient http(options);
    std::vector<std::string> done;
    // The name is copied into the callback, which runs long after record has returned. The list is
    // held by reference and must outlive the queue.
    auto record = [&](const std::string& name) {
        return [&done, name](HttpResponse response) { done.push_back(name + "=" + response.body); };
    };
    // The last argument is the rank, and lower goes first. "/a" is submitted first with rank 5 and
    // still goes last: c has 1, d has 2, and e, added with 0 while d reports, passes a. Submit
    // therefore only queues, and Step does the work.
    http.Submit(site.Root() + "/a", {}, record("a"), 5);
    const HttpClient::Ticket b = http.Submit(site.Root() + "/b", {}, record("b"), 1);
    http.Submit(site.Root() + "/c", {}, record("c"), 1);
    http.Submit(site.Root() + "/d", {}, [&](HttpResponse response) {
        done.push_back("d=" + response.body);
        // Queued from within a callback, with the best rank: it goes next.
        http.Submit(site.Root() + "/e", {}, record("e"), 0);
    }, 2);
    http.Cancel(b);
    http.Cancel(b);        // twice: ignored
    http.Cancel(999'999);  // unknown: ignored
    // Four were submitted and b was cancelled. The transfer e does not exist yet, so the loop
    // below must ask Pending afresh each time.
    EXPECT_EQ(http.Pending(), 3u);
    while (http.Pending() > 0)
        http.Step();
    EXPECT_EQ(done, (std::vector<std::string>{"c=/c", "d=/d", "e=/e", "a=/a"}));
    // The site never saw "/b": a transfer cancelled while it waits is not sent at all.
    EXPECT_EQ(site.Paths(), (std::vector<std::string>{"/c", "/d", "/e", "/a"}));
}

TEST(HttpClient, ATransferCancelledByAnotherOnesCallbackIsNotReported)
{
    TestSite site;
    site.Set("/a", "a");
    site.Set("/b", "b");
    HttpClient http(QuickOptions());
    std::vector<std::string> done;
    // Both callbacks hold the tickets by reference and read them only when they run, so the first
    // one can cancel a transfer submitted after it.
    HttpClient::Ticket a = 0;
    HttpClient::Ticket b = 0;
    // Whichever reports first cancels the other, even when both finished in the same step.
    a = http.Submit(site.Root() + "/a", {}, [&](HttpResponse) { done.push_back("a"); http.Cancel(b); });
    b = http.Submit(site.Root() + "/b", {}, [&](HttpResponse) { done.push_back("b"); http.Cancel(a); });
    while (http.Pending() > 0)
        http.Step();
    // Which of the two reports is left open. The loop above also relies on Cancel taking the other
    // out of Pending, or it would not end.
    EXPECT_EQ(done.size(), 1u);
}

}  // namespace
}  // namespace sorenta
