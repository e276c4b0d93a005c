#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sorenta {

struct HttpOptions {
    std::chrono::milliseconds connectTimeout{10'000};
    // A transfer that moves fewer than lowSpeedBytes per second for lowSpeedTime fails.
    long lowSpeedBytes = 1;
    std::chrono::seconds lowSpeedTime{30};
    // A transfer that has not arrived complete this long after it started fails, however it trickles.
    std::chrono::milliseconds transferTimeout{120'000};
    // Transfers still in flight this long after a stop was asked for are aborted.
    std::chrono::milliseconds stopGrace{5'000};
    long maxRedirects = 5;
    // Connections to the site at once (and transfers in flight).
    int maxConnections = 6;
    // A larger body is taken as a failure rather than held in memory.
    std::size_t maxBodyBytes = 16u << 20;
    std::string userAgent = "GetSorenta/0.1";
    // "HOST:PORT:TO-HOST:TO-PORT": requests for HOST:PORT connect to TO-HOST:TO-PORT instead, the
    // address itself unchanged (libcurl's connect-to list).
    std::vector<std::string> connectTo;
};

struct HttpResponse {
    // False for a transport failure: no connection, name lookup, time-out, reset, truncated body,
    // a refused write. Any HTTP status that arrived whole is a completed response.
    bool completed = false;
    long status = 0;
    // The body's bytes (left empty when the transfer wrote into a sink).
    std::string body;
    std::size_t bodyBytes = 0;
    // What went wrong with a transport failure, for diagnostics: Japanese, the library's own words
    // after a Japanese lead.
    std::string error;
    // A transport failure for want of time: the deadline, the low-speed limit or the connect time-out.
    bool timedOut = false;
    // A transport failure because a stop was asked for and the grace ran out (or an abort came).
    bool aborted = false;

    bool IsSuccess() const { return completed && status >= 200 && status < 300; }
};

// Receives a body piece by piece; returns false to abort the transfer (which then counts as failed).
using HttpSink = std::function<bool(std::string_view bytes)>;

struct HttpTransfer {
    std::string address;
    HttpSink sink;  // empty: the body is collected in the response
    HttpResponse response;
};

// The address as it goes on the wire: every byte that an address cannot carry (controls, space,
// '"', '<', '>', '`', '{', '}', and bytes from 0x7F) percent-encoded, as a browser sends it; a '%'
// is left alone, so an address that is already encoded stays as it is.
std::string RequestAddress(std::string_view address);

// What the client watches for a stop; both flags may be set from another thread or a signal handler.
// Once `stop` is seen, transfers in flight get stopGrace to finish; once `abort` is seen, none.
// Transfers asked for after that point fail at once as aborted.
struct StopFlags {
    const std::atomic<bool>* stop = nullptr;
    const std::atomic<bool>* abort = nullptr;
};

// An HTTP client for one run: its connections are kept alive and reused from one request to the next.
// Only http and https are followed, also on redirects. One object belongs to one thread at a time.
class HttpClient {
public:
    explicit HttpClient(HttpOptions options = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The whole body of one address, as bytes.
    HttpResponse Fetch(const std::string& address);

    // Runs the transfers concurrently (at most maxConnections at once). onReady, when given, is called
    // for transfer 0, 1, 2 ... in that order, each as soon as it and every earlier one have finished;
    // when it returns false the transfers not yet reported are abandoned (their responses stay failed).
    void Perform(std::vector<HttpTransfer>& transfers, const std::function<bool(std::size_t index)>& onReady = {});

    const HttpOptions& Options() const { return options_; }

    // Asynchronous use, for a caller that keeps transfers of several days in flight at once.
    using Ticket = std::uint64_t;
    using Done = std::function<void(HttpResponse response)>;
    // Queues a transfer; it starts when a connection is free, the lowest rank first, then in the order
    // queued. onDone gets its response from within Step.
    Ticket Submit(std::string address, HttpSink sink, Done onDone, std::uint64_t rank = 0);
    // Forgets a queued or running transfer (a running one is ended); its onDone is not called.
    // Unknown and finished tickets are ignored.
    void Cancel(Ticket ticket);
    // Moves the transfers on and calls onDone of those that finished (which may Submit and Cancel,
    // but not Step or Perform). Waits for the network at most once: returns when one has finished,
    // on Wakeup, after a short wait, or at once when none is pending.
    void Step();
    // Ends the wait of a Step now; callable from any thread.
    void Wakeup();
    // Transfers queued or running.
    std::size_t Pending() const;

    // Watches the flags from now on (they must outlive the client).
    void WatchStop(StopFlags flags) { stopFlags_ = flags; }
    // True once transfers are being aborted for a stop.
    bool Aborting();

private:
    struct Impl;
    HttpOptions options_;
    StopFlags stopFlags_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sorenta
