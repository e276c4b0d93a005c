#pragma once

#include "model/SettingsFile.h"
#include "net/HttpClient.h"
#include "net/SampleSiteProcess.h"

#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorenta {

// The sample site that comes with the program, so that it works out of the box. Its address in the
// settings (bundledRoot, on 127.0.0.1) is a name: the window runs the site privately on a port of its
// own (SampleSiteProcess) and sends the requests for that address there, never to whatever listens on
// the address's own port. Started at once while the listings or the weather site of the settings is
// that address, and on demand whenever a run or the browser asks for it; stopped when this object
// goes, and ends with the program even when the program is killed.
class BundledSampleSite {
public:
    BundledSampleSite(const SettingsFile& settings, std::string bundledRoot, std::filesystem::path executableFolder);
    ~BundledSampleSite();
    BundledSampleSite(const BundledSampleSite&) = delete;
    BundledSampleSite& operator=(const BundledSampleSite&) = delete;

    bool Running() const;
    // The private port, starting the site when it does not run; 0 when it cannot run. Thread-safe.
    int EnsureRunning();

    // The HTTP options of an import run or a survey: while the listings site is the bundled address
    // its requests go to the private site (started if need be); nullopt when it cannot run.
    std::optional<HttpOptions> HttpOptionsForRun();

    // For the browser: where a request for the address goes. An address of the bundled site (or of a
    // private port it had before) goes to its private port, started if need be; empty when it cannot
    // run. Any other address is returned as it is.
    QUrl RequestAddress(const QUrl& address);
    // The address a page of the private site is known by: under the bundled address again.
    QUrl AddressAsKnown(const QUrl& shown) const;

    static std::filesystem::path Locate(const std::filesystem::path& executableFolder)
    {
        return SampleSiteProcess::Locate(executableFolder);
    }

private:
    // Guarded by mutex_.
    int PortLocked() const;
    bool IsOurs(const QUrl& address, bool includeCurrent) const;

    const SettingsFile& settings_;
    const std::string bundledRoot_;
    const QUrl bundled_;
    const std::filesystem::path executableFolder_;
    mutable std::mutex mutex_;
    std::unique_ptr<SampleSiteProcess> site_;
    // The ports of sites that ended; a page or history entry of theirs is sent to the new one.
    std::vector<int> pastPorts_;
};

// Sends the browser's requests for the bundled site to its private port (and blocks them when it
// cannot run), on the page it is installed on.
class BundledSiteRedirect final : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT

public:
    explicit BundledSiteRedirect(BundledSampleSite& site, QObject* parent = nullptr)
        : QWebEngineUrlRequestInterceptor(parent), site_(site)
    {
    }
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    BundledSampleSite& site_;
};

}  // namespace sorenta
