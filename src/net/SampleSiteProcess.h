#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace sorenta {

struct HttpOptions;

// The bundled sample site, run privately for one program: a child that listens on a loopback port of
// its own choosing and names it on a pipe that only the two share. While the child lives it holds that
// port, so what answers there is the child; nothing else (whatever listens on the port written in the
// settings) is ever taken for it. It ends when this object goes, or by itself when the program ends
// in any way (its standard input, a pipe from the program, closes).
class SampleSiteProcess {
public:
    // Starts the program with the arguments after "--port 0" and waits up to the time-out for it to
    // report its port; nullptr and the reason otherwise. Callable from any thread.
    static std::unique_ptr<SampleSiteProcess> Start(const std::filesystem::path& program,
                                                    const std::vector<std::string>& arguments,
                                                    std::chrono::milliseconds timeout, std::string& reason);
    ~SampleSiteProcess();
    SampleSiteProcess(const SampleSiteProcess&) = delete;
    SampleSiteProcess& operator=(const SampleSiteProcess&) = delete;

    // The loopback port it serves on.
    int Port() const { return port_; }
    // False once the child has ended (its port may then belong to anyone). Thread-safe.
    bool Running() const;

    // The installed program keeps the site among its private files (lib/getsorenta beside bin), a
    // portable copy or the build beside the executable; empty when neither holds it.
    static std::filesystem::path Locate(const std::filesystem::path& executableFolder);

private:
    SampleSiteProcess(pid_t pid, int keepAlive, int port) : pid_(pid), keepAlive_(keepAlive), port_(port) {}

    mutable std::mutex mutex_;
    mutable pid_t pid_;  // -1 once reaped
    int keepAlive_;
    int port_;
};

// Sends an HTTP client's requests for the origin "http://HOST:PORT" to 127.0.0.1 at the port instead;
// the addresses (and so everything derived from them) stay as written. False for an origin that is
// not of that form.
bool RouteOrigin(HttpOptions& options, std::string_view origin, int port);

}  // namespace sorenta
