/*
 * A small HTTP/1.x server on the loopback address, with one thread per connection. Listen must
 * come before Run, which accepts connections until Stop is called and then joins their threads.
 * Each thread loops in Serve: it gathers a request head, drops the body, asks the handler for a
 * reply, waits out the latency and sends the answer. A pipe carries the stop signal to every poll,
 * and mutex_ guards the list of connections and the set of open sockets.
 */
#include "HttpServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

namespace sorenta::site {

namespace {

// A connection that sends nothing for this long is closed; the client opens a new one when needed.
constexpr int kIdleTimeoutMs = 60'000;
// Limits both a complete head and a buffer in which no end of head has turned up yet.
constexpr std::size_t kMaxHeaderBytes = 64 * 1024;

std::string_view ReasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    default: return "Unknown";
    }
}

// send may take only part of the data, so the loop drops what went out and goes on with the rest.
// MSG_NOSIGNAL turns a vanished client into an error return instead of a SIGPIPE that would end
// the process.
bool SendAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t sent = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Changes ASCII letters only, whatever the locale, which is enough to compare header names and the
// values used here.
std::string LowerCase(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

struct ParsedHead {
    HttpRequest request;
    bool valid = false;
    bool keepAlive = false;
    bool chunkedBody = false;
    std::size_t contentLength = 0;
};

// The request line and headers (without the blank line that ends them).
ParsedHead ParseHead(std::string_view head)
{
    // valid stays false until the last step, so every early return below makes Serve answer 400.
    ParsedHead parsed;
    std::size_t lineEnd = head.find('\n');
    const std::string_view requestLine = Trim(head.substr(0, lineEnd));
    const std::size_t firstSpace = requestLine.find(' ');
    const std::size_t lastSpace = requestLine.rfind(' ');
    // Fewer than two spaces means a part is missing. "GET /a?x=1 HTTP/1.1" has them at 3 and 10,
    // giving the method "GET", the target "/a?x=1" and the version "HTTP/1.1"; the path becomes
    // "/a".
    if (firstSpace == std::string_view::npos || lastSpace == firstSpace)
        return parsed;
    parsed.request.method = std::string(requestLine.substr(0, firstSpace));
    parsed.request.target = std::string(Trim(requestLine.substr(firstSpace + 1, lastSpace - firstSpace - 1)));
    const std::string_view version = requestLine.substr(lastSpace + 1);
    if (!version.starts_with("HTTP/1.") || parsed.request.target.empty())
        return parsed;
    // HTTP/1.0 closes after each answer unless a Connection header asks otherwise; later versions
    // keep the connection open.
    parsed.keepAlive = version != "HTTP/1.0";

    while (lineEnd != std::string_view::npos) {
        const std::size_t start = lineEnd + 1;
        lineEnd = head.find('\n', start);
        const std::string_view line = Trim(head.substr(start, lineEnd == std::string_view::npos ? head.npos : lineEnd - start));
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string name = LowerCase(Trim(line.substr(0, colon)));
        const std::string value = LowerCase(Trim(line.substr(colon + 1)));
        if (name == "connection") {
            if (value.find("close") != std::string::npos)
                parsed.keepAlive = false;
            else if (value.find("keep-alive") != std::string::npos)
                parsed.keepAlive = true;
        } else if (name == "content-length") {
            // Twelve digits at most keep stoull from overflowing and throwing, and the digit check
            // rules out signs and blanks.
            if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos || value.size() > 12)
                return parsed;
            parsed.contentLength = std::stoull(value);
        } else if (name == "transfer-encoding") {
            parsed.chunkedBody = true;
        }
    }

    std::string_view path = parsed.request.target;
    if (path.starts_with("http://") || path.starts_with("https://")) {
        const std::size_t slash = path.find('/', path.find("//") + 2);
        path = slash == std::string_view::npos ? std::string_view("/") : path.substr(slash);
    }
    path = path.substr(0, path.find_first_of("?#"));
    parsed.request.path = std::string(path);
    parsed.valid = !parsed.request.path.empty() && parsed.request.path.front() == '/';
    return parsed;
}

std::string ResponseHead(int status, std::string_view contentType, std::size_t contentLength, bool keepAlive)
{
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + std::string(ReasonPhrase(status)) + "\r\n";
    head += "Server: sample-site\r\n";
    head += "Content-Type: " + std::string(contentType) + "\r\n";
    head += "Content-Length: " + std::to_string(contentLength) + "\r\n";
    head += "Cache-Control: no-cache\r\n";
    head += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    head += "\r\n";
    return head;
}

}  // namespace

HttpServer::HttpServer(RequestHandler handler, std::chrono::milliseconds latency)
    : handler_(std::move(handler)), latency_(latency)
{
    // The destructor does not run when a constructor throws, so this is the only step that can
    // fail after the members are set.
    if (pipe2(stopPipe_, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
}

HttpServer::~HttpServer()
{
    Stop();
    ReapFinished();
    // Whatever ReapFinished left is still running or just ending. These joins come before the pipe
    // is closed because connection threads poll its read end.
    for (auto& connection : connections_)
        connection->thread.join();
    if (listenFd_ >= 0)
        close(listenFd_);
    close(stopPipe_[0]);
    close(stopPipe_[1]);
}

int HttpServer::Listen(int port)
{
    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0)
        throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    const int yes = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("cannot bind 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno));
    if (listen(listenFd_, 64) != 0)
        throw std::runtime_error(std::string("listen: ") + std::strerror(errno));
    // With port 0 the system picks a free port, so the real number has to be read back from the
    // socket.
    socklen_t length = sizeof address;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

void HttpServer::Run()
{
    while (true) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        const int ready = poll(fds, 2, -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        // Stop is checked before the listening socket, so no further connection is accepted once
        // both are ready.
        if (fds[1].revents != 0)
            break;
        if ((fds[0].revents & POLLIN) == 0)
            continue;
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        const int yes = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        // ReapFinished locks mutex_ itself, so it has to run before the lock below is taken.
        ReapFinished();
        std::lock_guard lock(mutex_);
        // The socket is registered before its thread starts, so the shutdown loop at the end of
        // Run can reach it.
        openFds_.insert(fd);
        auto connection = std::make_unique<Connection>();
        // The Connection lives on the heap, so this pointer stays good when the list changes. It
        // is erased only after its thread has set finished and been joined.
        Connection* raw = connection.get();
        connection->thread = std::thread([this, fd, raw] {
            Serve(fd);
            raw->finished = true;
        });
        connections_.push_back(std::move(connection));
    }
    close(listenFd_);
    listenFd_ = -1;
    {
        // Wakes threads that are blocked in send to a client that reads nothing.
        std::lock_guard lock(mutex_);
        // Forget closes sockets under the same lock, so each number in the set still belongs to
        // its connection.
        for (int fd : openFds_)
            shutdown(fd, SHUT_RDWR);
    }
    // The joins run without the lock, since ending threads need it in Forget.
    for (auto& connection : connections_)
        connection->thread.join();
    connections_.clear();
}

void HttpServer::Stop()
{
    const char byte = 's';
    // Nothing here reads the byte back, so the pipe stays readable and one write wakes every
    // present and later poll on it.
    [[maybe_unused]] const ssize_t written = write(stopPipe_[1], &byte, 1);
}

bool HttpServer::Stopping() const
{
    pollfd fd{stopPipe_[0], POLLIN, 0};
    return poll(&fd, 1, 0) > 0;
}

// False means a timeout, a stop or a poll error, and a stop wins over waiting data. A hang-up
// counts as readable, so the following recv reports it. An interrupted poll starts again with the
// full timeout.
bool HttpServer::WaitReadable(int fd, int timeoutMs) const
{
    while (true) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        const int ready = poll(fds, 2, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0 && fds[1].revents == 0 && fds[0].revents != 0;
    }
}

bool HttpServer::PauseForLatency(std::chrono::steady_clock::time_point arrived) const
{
    if (latency_.count() <= 0)
        return !Stopping();
    // The stop pipe only becomes readable on Stop, so the wait is the latency itself.
    const auto until = arrived + latency_;
    while (true) {
        // Rounding up keeps a last fraction of a millisecond from ending the wait early. With a
        // latency of 5 ms and a handler that took 2, about 3 are left; a slower handler leaves
        // nothing to wait for.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return true;
        pollfd fd{stopPipe_[0], POLLIN, 0};
        const int ready = poll(&fd, 1, static_cast<int>(left.count()));
        if (ready > 0)
            return false;
    }
}

void HttpServer::CloseAfterError(int fd)
{
    // Closing with unread input would reset the connection and could drop the answer before the
    // client reads it; so end the sending side and read what is still coming for a moment.
    shutdown(fd, SHUT_WR);
    char scratch[4096];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // Ends when the client closes, is silent for 200 ms or the server stops, and at the latest
    // soon after the two seconds, so a client that keeps sending cannot hold the thread.
    while (std::chrono::steady_clock::now() < deadline && WaitReadable(fd, 200)) {
        if (recv(fd, scratch, sizeof scratch, 0) <= 0)
            break;
    }
    Forget(fd);
}

void HttpServer::Forget(int fd)
{
    // Erasing and closing under one lock matters: the system may give the number to a new
    // connection right after close, and Run must not find a stale entry or lose the new one.
    std::lock_guard lock(mutex_);
    openFds_.erase(fd);
    close(fd);
}

void HttpServer::ReapFinished()
{
    std::lock_guard lock(mutex_);
    for (auto it = connections_.begin(); it != connections_.end();) {
        // finished is the thread's last step, so this join hardly waits. Reaping at each accept
        // keeps ended threads from piling up.
        if ((*it)->finished) {
            (*it)->thread.join();
            it = connections_.erase(it);
        } else {
            ++it;
        }
    }
}

void HttpServer::Serve(int fd)
{
    // Holds bytes received but not yet used. It outlives one request because a client may send the
    // next one before the answer to the first.
    std::string buffer;
    char chunk[16 * 1024];
    while (true) {
        std::size_t headEnd;
        std::size_t separatorLength = 4;
        while (true) {
            headEnd = buffer.find("\r\n\r\n");
            if (headEnd == std::string::npos) {
                // Falls back to bare line feeds, where the separator is two bytes instead of four.
                // For "GET / HTTP/1.1" followed by two CRLF pairs, headEnd is 14 and 18 bytes are
                // removed below.
                headEnd = buffer.find("\n\n");
                separatorLength = 2;
            } else {
                separatorLength = 4;
            }
            if (headEnd != std::string::npos && headEnd <= kMaxHeaderBytes)
                break;
            if (headEnd != std::string::npos || buffer.size() > kMaxHeaderBytes) {
                SendAll(fd, ResponseHead(431, "text/plain", 0, false));
                CloseAfterError(fd);
                return;
            }
            if (!WaitReadable(fd, kIdleTimeoutMs)) {
                Forget(fd);
                return;
            }
            const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                Forget(fd);
                return;
            }
            buffer.append(chunk, static_cast<std::size_t>(got));
        }

        // ParseHead copies the parts it keeps into strings, so the buffer may be cut right after.
        ParsedHead parsed = ParseHead(std::string_view(buffer).substr(0, headEnd));
        buffer.erase(0, headEnd + separatorLength);
        // Chunked bodies are not decoded, so the start of the next request would be unknown; the
        // connection has to end here.
        if (!parsed.valid || parsed.chunkedBody) {
            const int status = parsed.valid ? 501 : 400;
            const std::string body = std::string(ReasonPhrase(status)) + "\n";
            SendAll(fd, ResponseHead(status, "text/plain", body.size(), false) + body);
            CloseAfterError(fd);
            return;
        }
        // A request body is read and dropped as it comes: nothing here takes one.
        std::size_t bodyLeft = parsed.contentLength;
        // Part of the body may have arrived with the head. With a length of 10 and 4 bytes
        // buffered, those 4 go and 6 remain to be received.
        const std::size_t buffered = std::min(bodyLeft, buffer.size());
        buffer.erase(0, buffered);
        bodyLeft -= buffered;
        while (bodyLeft > 0) {
            if (!WaitReadable(fd, kIdleTimeoutMs)) {
                Forget(fd);
                return;
            }
            // Asking for no more than bodyLeft leaves the following request unread in the socket.
            const ssize_t got = recv(fd, chunk, std::min(sizeof chunk, bodyLeft), 0);
            if (got <= 0) {
                Forget(fd);
                return;
            }
            bodyLeft -= static_cast<std::size_t>(got);
        }

        // The latency counts from the arrival of the request, as a slow network would.
        const auto arrived = std::chrono::steady_clock::now();
        // HEAD runs the handler like GET, so its Content-Length gives the size of the body that is
        // then left out.
        const bool head = parsed.request.method == "HEAD";
        HttpReply reply;
        if (parsed.request.method != "GET" && !head) {
            reply.status = 405;
            reply.contentType = "text/plain";
            reply.body = "Method Not Allowed\n";
        } else {
            reply = handler_(parsed.request);
        }
        if (!PauseForLatency(arrived)) {
            Forget(fd);
            return;
        }

        const bool keepAlive = parsed.keepAlive;
        std::string response = ResponseHead(reply.status, reply.contentType, reply.body.size(), keepAlive);
        if (!head)
            response += reply.body;
        // The body has been drained by now, so a kept connection goes on at the start of the next
        // request, even after a 405.
        if (!SendAll(fd, response) || !keepAlive) {
            Forget(fd);
            return;
        }
    }
}

}  // namespace sorenta::site
