/*
 * Starts the sample site as a child process, checks the port it reports and checks how a failed
 * start is told to the caller. Start returns an object that owns the running site, or null with a
 * reason, and destroying the object stops the site. The last test covers the routing that sends
 * requests for some other origin to a loopback port.
 */
#include "net/HttpClient.h"
#include "net/LocalPort.h"
#include "net/SampleSiteProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace sorenta {
namespace {

const std::filesystem::path kProgram = std::filesystem::path(GETSORENTA_BIN_DIR) / "sample-site";

TEST(SampleSiteProcessTest, ServesOnThePortItReportsAndStopsWhenItGoes)
{
    // A test's way of tying a site to its own process is not handed on: the site would end at once.
    setenv("SAMPLE_SITE_PARENT", "1", 1);
    std::string reason;
    std::unique_ptr<SampleSiteProcess> site = SampleSiteProcess::Start(kProgram, {"--today", "2026/12/30"},
                                                                       std::chrono::seconds(30), reason);
    // The environment belongs to the whole process, so the variable is removed before anything can
    // end the test early.
    unsetenv("SAMPLE_SITE_PARENT");
    ASSERT_NE(site, nullptr) << reason;
    EXPECT_TRUE(site->Running());
    // The port is copied now because the object is gone by the time the port is tried again.
    const int port = site->Port();
    HttpClient http;
    const HttpResponse slot = http.Fetch("http://127.0.0.1:" + std::to_string(port) + "/tables/1230/GBS/tokyo/05.html");
    EXPECT_TRUE(slot.IsSuccess()) << slot.error << " " << slot.status;
    site.reset();
    EXPECT_FALSE(LocalPortAnswers(port));
}

TEST(SampleSiteProcessTest, AProgramThatReportsNoPortIsNoSite)
{
    std::string reason;
    // This program exits at once without reporting a port; the reason has to name it.
    EXPECT_EQ(SampleSiteProcess::Start("/bin/true", {}, std::chrono::seconds(30), reason), nullptr);
    EXPECT_NE(reason.find("/bin/true"), std::string::npos) << reason;
    EXPECT_EQ(SampleSiteProcess::Start("/nonexistent/sample-site", {}, std::chrono::seconds(30), reason), nullptr);
    // A site that cannot read its options ends with a usage message and reports nothing.
    EXPECT_EQ(SampleSiteProcess::Start(kProgram, {"--no-such-option", "1"}, std::chrono::seconds(30), reason), nullptr);
}

TEST(SampleSiteProcessTest, RouteOriginSendsTheOriginsRequestsToTheLoopbackPort)
{
    struct Case {
        const char* origin;
        const char* entry;  // nullptr: refused
    };
    // An entry reads host:port:target host:target port. Without a port in the origin the scheme
    // decides, so https gives 443 and http gives 80. A path, a user name, an empty host, another
    // scheme or a port that is no number is refused.
    for (const Case& c : {Case{"http://127.0.0.1:8642", "127.0.0.1:8642:127.0.0.1:5000"},
                          Case{"http://tv.example.jp", "tv.example.jp:80:127.0.0.1:5000"},
                          Case{"https://tv.example.jp", "tv.example.jp:443:127.0.0.1:5000"},
                          Case{"ftp://tv.example.jp", nullptr}, Case{"http://", nullptr},
                          Case{"http://tv.example.jp/path", nullptr}, Case{"http://user@tv.example.jp", nullptr},
                          Case{"http://tv.example.jp:x", nullptr}}) {
        HttpOptions options;
        EXPECT_EQ(RouteOrigin(options, c.origin, 5000), c.entry != nullptr) << c.origin;
        // A refused origin must leave the options as they were, with no half-made entry.
        EXPECT_EQ(options.connectTo, c.entry ? std::vector<std::string>{c.entry} : std::vector<std::string>{}) << c.origin;
    }
}

}  // namespace
}  // namespace sorenta
