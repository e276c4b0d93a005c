#pragma once

// A small listings site inside the test process, on a free loopback port, whose every page and fault
// a test sets by path. The bundled sample site covers the whole import end to end and always answers;
// this one gives the cases that need pages of a chosen shape, and every failing site of the tests.
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace sorenta::testing {

enum class Fault {
    None,
    Truncate,  // a Content-Length, half the body, then the connection is closed
    Stall,     // the headers and nothing more, until the site is stopped
    Trickle,   // the headers, then the body at a few bytes a second, until the site is stopped
    Drop,      // the request is read, then the connection is closed without a byte of answer
};

struct TestPage {
    TestPage(int status_ = 200, std::string body_ = {}, Fault fault_ = Fault::None, std::string location_ = {})
        : status(status_), body(std::move(body_)), fault(fault_), location(std::move(location_))
    {
    }
    int status;
    std::string body;
    Fault fault;
    std::string location;  // a redirect target, with status 3xx
};

struct LoggedRequest {
    std::string path;
    std::string userAgent;
    int remotePort = 0;
};

class TestSite {
public:
    TestSite()
    {
        server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            Serve(request, response);
        });
        server_.set_tcp_nodelay(true);
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0)
            throw std::runtime_error("the test site cannot bind a port");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // A stop before the accept loop runs would be lost, so wait for the loop.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!server_.is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~TestSite()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        released_.notify_all();
        server_.stop();
        thread_.join();
    }

    TestSite(const TestSite&) = delete;
    TestSite& operator=(const TestSite&) = delete;

    int Port() const { return port_; }
    std::string Root() const { return "http://127.0.0.1:" + std::to_string(port_); }

    void Set(const std::string& path, TestPage page)
    {
        std::lock_guard lock(mutex_);
        pages_[path] = std::move(page);
    }
    void Set(const std::string& path, std::string body) { Set(path, TestPage{200, std::move(body)}); }

    // A delay before every response (the site's latency).
    void SetLatency(std::chrono::milliseconds latency)
    {
        std::lock_guard lock(mutex_);
        latency_ = latency;
    }

    std::vector<LoggedRequest> Log() const
    {
        std::lock_guard lock(mutex_);
        return log_;
    }
    std::vector<std::string> Paths() const
    {
        std::vector<std::string> paths;
        for (const LoggedRequest& request : Log())
            paths.push_back(request.path);
        return paths;
    }
    std::size_t MaxInFlight() const
    {
        std::lock_guard lock(mutex_);
        return maxInFlight_;
    }

private:
    void Serve(const httplib::Request& request, httplib::Response& response)
    {
        TestPage page{404, "<html>not found</html>"};
        std::chrono::milliseconds latency{};
        {
            std::lock_guard lock(mutex_);
            log_.push_back({request.path, request.get_header_value("User-Agent"), request.remote_port});
            if (auto it = pages_.find(request.path); it != pages_.end())
                page = it->second;
            latency = latency_;
            maxInFlight_ = std::max(maxInFlight_, ++inFlight_);
        }
        if (latency.count() > 0) {
            std::unique_lock lock(mutex_);
            released_.wait_for(lock, latency, [this] { return stopping_; });
        }
        response.status = page.status;
        if (!page.location.empty())
            response.set_header("Location", page.location);
        switch (page.fault) {
        case Fault::Drop:
            EndConnection(request.remote_port);
            break;
        case Fault::None:
            response.set_content(page.body, "text/html");
            break;
        case Fault::Truncate:
            response.set_content_provider(page.body.size(), "text/html",
                                          [body = page.body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                              if (offset > 0)
                                                  return false;
                                              sink.write(body.data(), body.size() / 2);
                                              return true;
                                          });
            break;
        case Fault::Trickle:
            response.set_content_provider(page.body.size(), "text/html",
                                          [this, body = page.body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                              std::unique_lock lock(mutex_);
                                              if (released_.wait_for(lock, std::chrono::milliseconds(300),
                                                                     [this] { return stopping_; }))
                                                  return false;
                                              lock.unlock();
                                              return sink.write(body.data() + offset, 1);
                                          });
            break;
        case Fault::Stall:
            response.set_content_provider(page.body.size() + 1, "text/html",
                                          [this](std::size_t, std::size_t, httplib::DataSink&) {
                                              std::unique_lock lock(mutex_);
                                              released_.wait_for(lock, std::chrono::seconds(120),
                                                                 [this] { return stopping_; });
                                              return false;
                                          });
            break;
        }
        std::lock_guard lock(mutex_);
        --inFlight_;
    }

    // Shuts the site's end of the connection from the client's port, so the answer that follows goes
    // nowhere. The library hands no socket to a handler: the socket is the one of this process whose
    // own port is the site's and whose peer's is the client's.
    void EndConnection(int clientPort) const
    {
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            const int fd = std::atoi(entry.path().filename().c_str());
            sockaddr_in own{};
            sockaddr_in peer{};
            socklen_t ownSize = sizeof own;
            socklen_t peerSize = sizeof peer;
            if (::getsockname(fd, reinterpret_cast<sockaddr*>(&own), &ownSize) == 0 && own.sin_family == AF_INET
                && ntohs(own.sin_port) == port_ && ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0
                && ntohs(peer.sin_port) == clientPort)
                ::shutdown(fd, SHUT_RDWR);
        }
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool stopping_ = false;
    std::map<std::string, TestPage> pages_;
    std::chrono::milliseconds latency_{};
    std::vector<LoggedRequest> log_;
    std::size_t inFlight_ = 0;
    std::size_t maxInFlight_ = 0;
};

// A loopback port that is bound but not listening: a connection to it is refused at once.
class RefusingPort {
public:
    RefusingPort()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0
            || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("no loopback port");
        port_ = ntohs(address.sin_port);
    }
    ~RefusingPort() { ::close(fd_); }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    std::string Root() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A slot page shaped like the site's: head, navigation, the form with the channel row and hour rows
// (each image as an IMG SRC tag), the footer, and a comment that pads it to exactly `length` bytes
// (when it is shorter).
inline std::string MakeSlotPage(int startHour, const std::vector<std::string>& images, std::size_t length = 24000)
{
    std::string page = "<HTML><HEAD><TITLE>\x83\x65\x83\x8c\x83\x72</TITLE>\r\n<META http-equiv=\"Content-Type\" "
                       "content=\"text/html; charset=Shift_JIS\">\r\n</HEAD><BODY><a href=\"/\">top</a>\r\n"
                       "<form name=\"your_station\"><TABLE border=1><tr><td>ch</td><td>\x93\xfa\x96\x7b</td></tr>\r\n";
    for (int hour = startHour; hour < startHour + 4; ++hour) {
        page += "<tr><td align=\"center\">" + std::to_string(hour) + "</td><td>\x94\xd4\x91\x67 " + std::to_string(hour);
        page += "</td></tr>\r\n";
    }
    page += "<tr><td>";
    for (const std::string& image : images)
        page += "<IMG SRC=\"/" + image + "\" width=10>";
    page += "</td></tr>\r\n</TABLE></form><p>footer</p>";
    const std::string close = "</BODY></HTML>\r\n";
    if (page.size() + close.size() + 7 < length)
        page += "<!--" + std::string(length - page.size() - close.size() - 7, 'x') + "-->";
    page += close;
    return page;
}

// A small image's bytes (a GIF header and a tag, so two images differ).
inline std::string MakeImage(const std::string& tag) { return "GIF89a\x01\x00\x01\x00" + tag; }

}  // namespace sorenta::testing
