// sample-site: the bundled listings site that the tests, the benchmarks and the demo run against.
#include "GenerateStore.h"
#include "HttpServer.h"
#include "ListingsSite.h"
#include "SiteOptions.h"
#include "model/Clock.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>
#include <cstring>
#include <iostream>
#include <unistd.h>

namespace {

using namespace sorenta;
using namespace sorenta::site;

int g_stopFd = -1;

extern "C" void OnStopSignal(int)
{
    const char byte = 's';
    [[maybe_unused]] const ssize_t written = write(g_stopFd, &byte, 1);
}

int Serve(const SiteOptions& options)
{
    ListingsSite site(options);
    HttpServer server([&site](const HttpRequest& request) { return site.Handle(request); },
                      std::chrono::milliseconds(options.latencyMs));
    const int port = server.Listen(options.port);

    g_stopFd = server.StopDescriptor();
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    // A test that crashes must not leave its site running (and holding the test's output open).
    if (const char* parent = std::getenv("SAMPLE_SITE_PARENT"); parent != nullptr) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (std::to_string(getppid()) != parent)
            return 0;
    }

    std::thread stdinWatch;
    if (options.untilStdinCloses)
        stdinWatch = std::thread([&server] {
            char buffer[256];
            while (true) {
                const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
                if (got == 0 || (got < 0 && errno != EINTR))
                    break;
            }
            server.Stop();
        });

    std::cout << "listening on " << port << std::endl;
    server.Run();
    if (stdinWatch.joinable()) {
        // Stopped by a signal, the reader still waits on the pipe and holds the server: the process
        // ends here, its connections already closed by Run.
        std::cout.flush();
        _exit(0);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const Date localToday = SystemClock().Today();
    try {
        if (!arguments.empty() && (arguments.front() == "--help" || arguments.front() == "-h")) {
            std::cout << kUsage;
            return 0;
        }
        if (!arguments.empty() && arguments.front() == "generate-store")
            return GenerateStore(ParseStoreOptions({arguments.begin() + 1, arguments.end()}, localToday), std::cerr);
        return Serve(ParseSiteOptions(arguments, localToday));
    } catch (const OptionError& error) {
        std::cerr << "sample-site: " << error.what() << "\n" << kUsage;
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "sample-site: " << error.what() << "\n";
        return 1;
    }
}
