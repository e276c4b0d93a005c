#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace sorenta::site {

struct HttpRequest {
    std::string method;
    // The target as the client sent it (path and query).
    std::string target;
    // The path alone: no query, no scheme or host.
    std::string path;
};

// The answer to one request: status line, headers and the whole body.
struct HttpReply {
    int status = 200;
    std::string contentType = "text/html; charset=Shift_JIS";
    std::string body;
};

using RequestHandler = std::function<HttpReply(const HttpRequest&)>;

// A small HTTP/1.1 server on 127.0.0.1 on plain sockets: one thread per connection, keep-alive, GET
// and HEAD.
class HttpServer {
public:
    // The handler is called from the connection threads at once, so it must be thread-safe.
    HttpServer(RequestHandler handler, std::chrono::milliseconds latency);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds 127.0.0.1 at the port (0 picks a free one) and returns the port listened on.
    // Throws std::runtime_error when the port cannot be had.
    int Listen(int port);
    // Accepts and serves until Stop; then ends every connection and returns.
    void Run();
    // Safe from a signal handler: only writes one byte to a pipe.
    void Stop();
    // The descriptor that Stop writes to, for a signal handler that cannot call members.
    int StopDescriptor() const { return stopPipe_[1]; }

private:
    struct Connection {
        std::thread thread;
        std::atomic<bool> finished{false};
    };

    void Serve(int fd);
    bool WaitReadable(int fd, int timeoutMs) const;
    bool PauseForLatency(std::chrono::steady_clock::time_point arrived) const;
    bool Stopping() const;
    void CloseAfterError(int fd);
    void Forget(int fd);
    void ReapFinished();

    RequestHandler handler_;
    std::chrono::milliseconds latency_;
    int listenFd_ = -1;
    int stopPipe_[2] = {-1, -1};
    std::mutex mutex_;
    std::set<int> openFds_;
    std::list<std::unique_ptr<Connection>> connections_;
};

}  // namespace sorenta::site
