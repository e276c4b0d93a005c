#include "viewer/BundledSampleSite.h"

#include "net/LocalPort.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <charconv>
#include <cstdio>
#include <unistd.h>

namespace sorenta {

namespace {

constexpr std::string_view kLocalPrefix = "http://127.0.0.1:";
constexpr int kStartMs = 15000;

// The port of an address "http://127.0.0.1:PORT", 0 for any other.
int LocalPort(std::string_view root)
{
    if (!root.starts_with(kLocalPrefix))
        return 0;
    root.remove_prefix(kLocalPrefix.size());
    int port = 0;
    const auto [end, error] = std::from_chars(root.data(), root.data() + root.size(), port);
    return error == std::errc() && end == root.data() + root.size() ? port : 0;
}

}  // namespace

std::filesystem::path BundledSampleSite::Locate(const std::filesystem::path& executableFolder)
{
    for (const std::filesystem::path& candidate :
         {executableFolder.parent_path() / "lib" / "getsorenta" / "sample-site", executableFolder / "sample-site"}) {
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

BundledSampleSite::BundledSampleSite(std::string_view listingsRoot, std::string_view bundledRoot,
                                     const std::filesystem::path& executableFolder)
{
    const int port = LocalPort(bundledRoot);
    if (port == 0 || listingsRoot != bundledRoot || LocalPortAnswers(port))
        return;
    const std::filesystem::path program = Locate(executableFolder);
    if (program.empty())
        return;

    auto process = std::make_unique<QProcess>();
    process->setProgram(QString::fromStdString(program.string()));
    process->setArguments({QStringLiteral("--port"), QString::number(port)});
    // The site ends by itself when its parent goes.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SAMPLE_SITE_PARENT"), QString::number(QCoreApplication::applicationPid()));
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start();
    // It prints one line once it listens, and nothing after.
    const QDeadlineTimer deadline(kStartMs);
    while (process->state() != QProcess::NotRunning && !process->canReadLine() && !deadline.hasExpired())
        process->waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    if (!process->canReadLine() || !process->readLine().startsWith("listening on")) {
        std::fprintf(stderr, "getsorenta: the bundled sample site did not start (%s)\n", program.c_str());
        process->kill();
        process->waitForFinished(kStartMs);
        return;
    }
    process_ = std::move(process);
}

BundledSampleSite::~BundledSampleSite()
{
    if (!process_)
        return;
    process_->terminate();
    if (!process_->waitForFinished(kStartMs)) {
        process_->kill();
        process_->waitForFinished(kStartMs);
    }
}

bool BundledSampleSite::Running() const { return process_ && process_->state() == QProcess::Running; }

}  // namespace sorenta
