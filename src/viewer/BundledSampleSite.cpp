/*
 * Maps the bundled site's address to the port on which its process really listens, and back.
 * EnsureRunning starts the process when none runs; both an import run and the browser's request
 * interceptor get the port through it. AddressAsKnown does the reverse for an address shown. The
 * process and the list of earlier ports are shared under one mutex, which the two private helpers
 * expect to be held already.
 */
#include "viewer/BundledSampleSite.h"

#include "model/SiteAddress.h"

#include <QWebEngineUrlRequestInfo>
#include <algorithm>
#include <chrono>
#include <cstdio>

namespace sorenta {

namespace {

constexpr std::chrono::milliseconds kStartTimeout{15000};

}  // namespace

// bundled_ is built from bundledRoot_, which works because the class declares bundledRoot_ first.
BundledSampleSite::BundledSampleSite(const SettingsFile& settings, std::string bundledRoot,
                                     std::filesystem::path executableFolder)
    : settings_(settings),
      bundledRoot_(std::move(bundledRoot)),
      bundled_(QString::fromStdString(bundledRoot_), QUrl::StrictMode),
      executableFolder_(std::move(executableFolder))
{
    if (BundledSiteNamed(settings_, bundledRoot_))
        EnsureRunning();
}

BundledSampleSite::~BundledSampleSite() = default;

bool BundledSampleSite::Running() const
{
    std::lock_guard lock(mutex_);
    return PortLocked() != 0;
}

int BundledSampleSite::PortLocked() const { return site_ && site_->Running() ? site_->Port() : 0; }

int BundledSampleSite::EnsureRunning()
{
    // Held through the start as well, so that two callers cannot start two sites: the second waits
    // and then finds the port of the first if that start succeeded.
    std::lock_guard lock(mutex_);
    if (const int port = PortLocked(); port != 0)
        return port;
    // This process has ended. Its port is noted before the object goes, so that addresses still
    // carrying it are recognised.
    if (site_) {
        pastPorts_.push_back(site_->Port());
        site_.reset();
    }
    const std::filesystem::path program = Locate(executableFolder_);
    if (program.empty())
        return 0;
    std::string reason;
    site_ = SampleSiteProcess::Start(program, {}, kStartTimeout, reason);
    if (!site_) {
        std::fprintf(stderr, "getsorenta: the bundled sample site did not start: %s\n", reason.c_str());
        return 0;
    }
    return site_->Port();
}

std::optional<HttpOptions> BundledSampleSite::HttpOptionsForRun()
{
    HttpOptions options;
    const std::string root = ListingsSiteRoot(settings_);
    if (!IsBundledSiteAddress(root, bundledRoot_))
        return options;
    const int port = EnsureRunning();
    if (port == 0 || !RouteOrigin(options, root, port))
        return std::nullopt;
    return options;
}

bool BundledSampleSite::IsOurs(const QUrl& address, bool includeCurrent) const
{
    if (address.scheme() != QLatin1String("http") || address.host() != bundled_.host() || !bundled_.isValid())
        return false;
    // An address that names no port counts as port 80, on both sides of the comparison.
    const int port = address.port(80);
    if (port == bundled_.port(80))
        return true;
    if (includeCurrent && site_ && port == site_->Port())
        return true;
    return std::find(pastPorts_.begin(), pastPorts_.end(), port) != pastPorts_.end();
}

// With the bundled port 8080, a past port 40001 and the site now running on 40002, requests to
// 8080 and 40001 go to 40002, and one to 40002 stays as it is.
QUrl BundledSampleSite::RequestAddress(const QUrl& address)
{
    {
        // The lock must end with this block: EnsureRunning takes the same mutex, which is not
        // recursive.
        std::lock_guard lock(mutex_);
        // A page of the site that runs now is asked for where it is.
        if (!IsOurs(address, false) || (PortLocked() != 0 && address.port(80) == site_->Port()))
            return address;
    }
    const int port = EnsureRunning();
    if (port == 0)
        return {};
    QUrl mapped(address);
    mapped.setPort(port);
    return mapped;
}

QUrl BundledSampleSite::AddressAsKnown(const QUrl& shown) const
{
    std::lock_guard lock(mutex_);
    if (!IsOurs(shown, true))
        return shown;
    QUrl known(shown);
    // port() is -1 when the bundled address names none, and setPort(-1) leaves the port out again.
    known.setPort(bundled_.port());
    return known;
}

void BundledSiteRedirect::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    const QUrl asked = info.requestUrl();
    const QUrl to = site_.RequestAddress(asked);
    if (to.isEmpty())
        info.block(true);
    else if (to != asked)
        info.redirect(to);
}

}  // namespace sorenta
